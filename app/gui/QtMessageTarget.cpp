/*
 * Delivers numbered messages to their handlers on the thread this object lives in; send returns
 * the handler's result, post discards it, and a message without a handler gives 0.
 */
#include "app/gui/QtMessageTarget.h"

#include <QMetaObject>
#include <QThread>

namespace korven::gui {

QtMessageTarget::QtMessageTarget(QObject* parent) : QObject(parent) {}

void QtMessageTarget::setHandler(unsigned message, Handler handler) { handlers_[message] = std::move(handler); }

std::intptr_t QtMessageTarget::dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    auto it = handlers_.find(message);
    return it != handlers_.end() && it->second ? it->second(wParam, lParam) : 0;
}

std::intptr_t QtMessageTarget::send(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (QThread::currentThread() == thread())
        return dispatch(message, wParam, lParam);
    std::intptr_t result = 0;
    // The lambda may capture locals by reference because the caller blocks until it has run. On
    // the object's own thread this would deadlock, hence the direct call above.
    QMetaObject::invokeMethod(
        this, [&] { result = dispatch(message, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
}

void QtMessageTarget::post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    QMetaObject::invokeMethod(
        this, [this, message, wParam, lParam] { dispatch(message, wParam, lParam); }, Qt::QueuedConnection);
}

} // namespace korven::gui
