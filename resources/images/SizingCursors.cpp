// The docking bars' sizing cursors (resources 147 and 148).
#include <QPainterPath>

#include "Pictures.h"
#include "Strokes.h"

namespace korven::images {

QImage sizingCursor(unsigned id) {
    // Two arrows head to head across a double bar, black with a white edge
    // so it shows on any colour; the hot spot is the middle.
    QImage image = blankPicture(32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (id == 148) {  // top or bottom edge: the same turned upright
        p.translate(16, 16);
        p.rotate(90);
        p.translate(-16, -16);
    }
    QPainterPath shape;
    shape.moveTo(2, 16);
    shape.lineTo(9, 9);
    shape.lineTo(9, 13);
    shape.lineTo(14, 13);
    shape.lineTo(14, 6);
    shape.lineTo(18, 6);
    shape.lineTo(18, 13);
    shape.lineTo(23, 13);
    shape.lineTo(23, 9);
    shape.lineTo(30, 16);
    shape.lineTo(23, 23);
    shape.lineTo(23, 19);
    shape.lineTo(18, 19);
    shape.lineTo(18, 26);
    shape.lineTo(14, 26);
    shape.lineTo(14, 19);
    shape.lineTo(9, 19);
    shape.lineTo(9, 23);
    shape.closeSubpath();
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::black);
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.drawPath(shape);
    return image;
}

}  // namespace korven::images
