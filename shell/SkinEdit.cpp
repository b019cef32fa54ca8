/*
 * Extends a line edit with a text limit rule and a frame that follows hover and focus. Each text
 * change passes through the rule, which may hand back a replacement text and cursor position. The
 * hover and focus handlers only schedule a repaint, and paintEvent picks the frame colour from the
 * state it finds then.
 */
#include "shell/SkinEdit.h"

#include <QPainter>

namespace korven::shell {

CSkinEdit::CSkinEdit(QWidget* parent) : QLineEdit(parent) {
    setAttribute(Qt::WA_Hover);
    connect(this, &QLineEdit::textChanged, this, &CSkinEdit::onTextChanged);
}

void CSkinEdit::setLimit(int n) {
    rule_.setLimit(n);
    // Zero or a negative limit restores 32767, the default maximum of QLineEdit.
    setMaxLength(n > 0 ? n : 32767);
}

void CSkinEdit::setFrameFlag(bool own) {
    ownFrame_ = own;
    update();
}

void CSkinEdit::onTextChanged(const QString& text) {
    // The setText below emits textChanged again before it returns; the flag stops that nested call
    // from applying the rule twice.
    if (replacing_) return;
    const auto r = rule_.onChanged(text.toStdU16String(), cursorPosition());
    if (!r) return;
    replacing_ = true;
    setText(QString::fromStdU16String(r->text));
    // Has to follow setText, which moves the cursor to the end.
    setCursorPosition(r->cursor);
    replacing_ = false;
}

void CSkinEdit::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QLineEdit::enterEvent(event);
}

void CSkinEdit::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QLineEdit::leaveEvent(event);
}

void CSkinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    update();
}

void CSkinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
}

void CSkinEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!ownFrame_) return;
    QPainter p(this);
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, so both are reduced to keep it inside the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (hovered_ || hasFocus()) {
        p.setPen(Qt::black);
        p.drawRect(r);
    } else {
        // The sunken edge drawn flat.
        p.setPen(QColor(160, 160, 160));
        p.drawRect(r);
    }
}

}  // namespace korven::shell
