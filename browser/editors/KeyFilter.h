#pragma once
// Lets through an edit field only the typed characters a rule accepts, plus
// Backspace, the clipboard keys and keys that type nothing (arrows, Tab).
#include <QObject>
#include <functional>

namespace korven::browser {

class KeyFilter final : public QObject {
public:
    KeyFilter(std::function<bool(char16_t)> accepts, QObject* parent) : QObject(parent), accepts_(std::move(accepts)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(char16_t)> accepts_;
};

}  // namespace korven::browser
