// The information window's tree: one picture per category, one set.
#include <QFont>

#include "Pictures.h"
#include "Strokes.h"

namespace korven::images {
namespace {

// The point at lies between head and shoulders. At scale 1 the figure reaches from 5.4 above it
// (3.2 + 2.2) to 4 below and is 7.2 wide, outline not counted.
void person(QPainter& p, QPointF at, double scale, QColor shirt) {
    p.setPen(outline(kInk, 0.8));
    p.setBrush(QColor(250, 215, 180));
    p.drawEllipse(at + QPointF(0, -3.2 * scale), 2.2 * scale, 2.2 * scale);
    p.setBrush(shirt);
    QPainterPath body;
    body.moveTo(at + QPointF(-3.6 * scale, 4 * scale));
    // Both control points sit 0.5 above at, but the curve only gets three quarters of the way to
    // them: the shoulders peak at 4 - 0.75 * 4.5 = 0.625 below at, clear of the head.
    body.cubicTo(at + QPointF(-3.6 * scale, -0.5 * scale), at + QPointF(3.6 * scale, -0.5 * scale),
                 at + QPointF(3.6 * scale, 4 * scale));
    body.closeSubpath();
    p.drawPath(body);
}

// Nothing is drawn above y 9.5, which leaves that space to the arrow the inbox and outbox cases
// add afterwards.
void tray(QPainter& p) {
    p.setPen(outline(kInk));
    p.setBrush(QColor(225, 228, 235));
    QPainterPath t;
    t.moveTo(1.5, 9.5);
    t.lineTo(5, 9.5);
    t.lineTo(6, 11.5);
    t.lineTo(10, 11.5);
    t.lineTo(11, 9.5);
    t.lineTo(14.5, 9.5);
    t.lineTo(14.5, 14.5);
    t.lineTo(1.5, 14.5);
    t.closeSubpath();
    p.drawPath(t);
}

void simNumbered(QPainter& p, int n) {
    simChip(p, QRectF(3.5, 1.5, 9, 13), kBlue.lighter(170));
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size counts in the painter's own units, so the digit grows with the chip when the
    // painter is scaled.
    font.setPixelSize(6);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kBlue.darker(120));
    p.drawText(QRectF(3.5, 2, 8, 6), Qt::AlignCenter, QString::number(n));
}

// Whole codes are tried first, then the low 16 bits alone, so one storage has the same picture
// under each root: 0x10001 and 0x20001 both end at 0x0001, the monitor. A code that matches
// neither switch draws nothing and leaves the picture blank.
void draw(QPainter& p, std::uint32_t code) {
    switch (code) {
    case 0x0FFFF:  // messages: two letters
        // The rear letter goes first, because the second one has to cover its lower left part.
        envelope(p, QRectF(4.5, 2.5, 10, 7), QColor(255, 236, 190));
        envelope(p, QRectF(1.5, 6.5, 10, 7));
        return;
    case 0x1FFFF:  // phonebook: a book with a person on it
        p.setPen(outline(kInk));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1, 1);
        // The paper starts 2 units to the right of the cover and hides the rest of it, so only a
        // blue spine from x 2.5 to 4.5 still shows.
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 9, 13));
        p.setPen(outline(kAmber.darker(120), 1.2));
        for (double y : {4.0, 7.5, 11.0}) p.drawLine(QPointF(13.5, y), QPointF(14.8, y));
        person(p, QPointF(9, 9), 1.0, kBlue.lighter(130));
        return;
    case 0x2FFFF: {  // calendar: a page with its rings and a marked day
        p.setPen(outline(kInk));
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(1.5, 2.5, 13, 12), 1, 1);
        p.setBrush(kRed);
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        p.setPen(outline(kInk, 1.2));
        p.drawLine(QPointF(5, 1), QPointF(5, 4));
        p.drawLine(QPointF(11, 1), QPointF(11, 4));
        // Without a pen the day squares get no outline, which would crowd shapes only 1.6 by 1.4
        // units large.
        p.setPen(Qt::NoPen);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) {
                // Row 1, column 2 is the marked day; its square starts at x 3 + 2 * 2.7 = 8.4 and
                // y 7 + 2.3 = 9.3.
                p.setBrush(row == 1 && col == 2 ? kBlue : QColor(170, 175, 185));
                p.drawRect(QRectF(3 + col * 2.7, 7 + row * 2.3, 1.6, 1.4));
            }
        return;
    }
    case 0x3FFFF:  // groups: two people
        person(p, QPointF(5.5, 9.5), 0.9, kGreen);
        person(p, QPointF(10.5, 10.5), 1.0, kBlue.lighter(130));
        return;
    case 0x00010:  // inbox: a letter going down into the tray
        tray(p);
        arrow(p, QPointF(8, 1.5), QPointF(8, 7.5), kGreen);
        return;
    case 0x00020:  // outbox: a letter coming up out of it
        tray(p);
        arrow(p, QPointF(8, 8.5), QPointF(8, 2.5), kAmber.darker(115));
        return;
    case 0x00040:  // sent: a letter with a tick
        envelope(p, QRectF(1.5, 4.5, 11, 8));
        p.setPen(outline(kGreen, 2));
        p.drawPolyline(QPolygonF({QPointF(9, 11), QPointF(11, 13.5), QPointF(15, 7.5)}));
        return;
    case 0x00080: {  // drafts: a page and a pencil
        p.setPen(outline(kInk));
        p.setBrush(kPaper);
        p.drawRect(QRectF(2.5, 1.5, 9, 12));
        p.setPen(outline(QColor(170, 175, 185), 0.8));
        for (double y : {4.5, 6.5, 8.5}) p.drawLine(QPointF(4, y), QPointF(10, y));
        // From here on the coordinates are the pencil's own, with its shaft along y. The 45 degree
        // turn is clockwise, so the tip at (0, 4.5) lands near (7.8, 13.2), low on the page. The
        // transform is not undone, so anything added after it would be moved and turned too.
        p.translate(11, 10);
        p.rotate(45);
        p.setPen(outline(kInk, 0.8));
        p.setBrush(kAmber);
        p.drawRect(QRectF(-1.3, -6, 2.6, 8));
        p.setBrush(QColor(250, 215, 180));
        p.drawPolygon(QPolygonF({QPointF(-1.3, 2), QPointF(1.3, 2), QPointF(0, 4.5)}));
        return;
    }
    case kGroupPicture:  // one group
        person(p, QPointF(8, 9.5), 1.2, kGreen);
        return;
    }
    switch (code & 0xFFFF) {
    case 0x0001: monitor(p); return;  // the computer, under each root
    case 0x0002: usbCard(p); return;  // the card's own memory
    case 0x0004: simNumbered(p, 1); return;
    case 0x0008: simNumbered(p, 2); return;
    case 0x0100: simNumbered(p, 3); return;
    case 0x0200: simNumbered(p, 4); return;
    }
}

}  // namespace

// A code added here also needs a match in one of draw's switches, or its picture comes out blank.
std::vector<std::uint32_t> pictureCategories() {
    return {0x0FFFF, 0x1FFFF, 0x2FFFF, 0x3FFFF, 0x00001, 0x00010, 0x00020, 0x00040, 0x00080,
            0x10001, 0x10002, 0x10004, 0x10008, 0x10100, 0x10200, 0x20001, 0x20002, kGroupPicture};
}

QImage categoryPicture(std::uint32_t code, int size) {
    QImage image = blankPicture(size);
    QPainter p(&image);
    // Must come before draw, which is not told the size and uses the same coordinates for every
    // picture.
    unitScale(p, image);
    draw(p, code);
    return image;
}

}  // namespace korven::images
