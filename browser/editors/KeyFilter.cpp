/*
 * Judges the text of each key press before the edit field sees it: control characters by a fixed
 * list, all others by the accepts_ rule.
 */
#include "browser/editors/KeyFilter.h"

#include <QKeyEvent>

namespace korven::browser {

namespace {

bool isAllowedControl(char16_t c) {
    // Backspace, Ctrl+C, Ctrl+V, Ctrl+X, Delete; Tab, Enter and Esc belong to the dialog.
    return c == 0x7F || c == 0x08 || c == 0x03 || c == 0x16 || c == 0x18 || c == u'\t' || c == u'\r' || c == 0x1B;
}

}  // namespace

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
        key->key() == Qt::Key_Backspace)
        return false;
    const QString text = key->text();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // One refused character eats the whole key press. For example, 0x01 is below 0x20 and not
        // in the list, so it is refused without asking accepts_.
        if (u < 0x20 || u == 0x7F ? !isAllowedControl(u) : !accepts_(u)) return true;  // eaten
    }
    return false;
}

}  // namespace korven::browser
