/*
 * Draws a picture inside a sunken frame, which the base class paints first.
 */
#include "shell/PictureStatic.h"

#include <QPainter>

namespace korven::shell {

CPictureStatic::CPictureStatic(const QPixmap& picture, QWidget* parent) : QFrame(parent), picture_(picture) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void CPictureStatic::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (picture_.isNull())
        return;
    QPainter p(this);
    QRect client = contentsRect();
    // Source and target have equal heights, so nothing scales vertically. A picture wider than the
    // panel is cropped on the right; a narrower one is stretched to fill it.
    QRect target(client.topLeft(), QSize(client.width(), picture_.height() - 1));
    p.drawPixmap(target, picture_, QRect(0, 0, qMin(client.width(), picture_.width()), picture_.height() - 1));
}

} // namespace korven::shell
