#pragma once
// A numbered-message receiver on the UI thread: send runs the handler at
// once on that thread (and waits when called from another), post queues it.
#include <QObject>
#include <functional>
#include <map>

#include "platform/MessageTarget.h"

namespace korven::gui {

class QtMessageTarget final : public QObject, public platform::MessageTarget {
    Q_OBJECT
public:
    using Handler = std::function<std::intptr_t(std::uintptr_t wParam, std::intptr_t lParam)>;

    explicit QtMessageTarget(QObject* parent = nullptr);

    void setHandler(unsigned message, Handler handler);

    std::intptr_t send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    std::intptr_t dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    std::map<unsigned, Handler> handlers_;
};

} // namespace korven::gui
