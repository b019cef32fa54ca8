// The information window's tool bar: one picture per command, in the set's
// colours and outline.
#include "Pictures.h"
#include "Strokes.h"
#include "resources/MenuData.h"

namespace korven::images {
namespace {

using namespace korven::resources;

// Points lie on half units so that a one-unit outline, spreading half a unit to each side, fills
// whole pixels: an edge at 1.5 covers units 1 to 2, which is pixel 1 at size 16 and pixels 2 and 3
// at size 32. Keep to halves when moving an edge.
void folder(QPainter& p) {
    p.setPen(outline(kInk));
    p.setBrush(kAmber);
    QPainterPath f;
    f.moveTo(1.5, 3.5);
    f.lineTo(6, 3.5);
    f.lineTo(7.5, 5.5);
    f.lineTo(14.5, 5.5);
    f.lineTo(14.5, 13.5);
    f.lineTo(1.5, 13.5);
    f.closeSubpath();
    p.drawPath(f);
    // The front goes on after the back and hides its lower part; only the brush changes, so it
    // keeps the same outline.
    p.setBrush(kAmber.lighter(125));
    p.drawPolygon(QPolygonF({QPointF(1.5, 13.5), QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(14.5, 13.5)}));
}

void disk(QPainter& p) {
    p.setPen(outline(kInk));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(225, 228, 235));
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
}

void page(QPainter& p, QRectF r) {
    p.setPen(outline(kInk));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(outline(QColor(170, 175, 185), 0.8));
    // The rules stop at least a unit short of the bottom edge: on a page from 1.5 to 11.5 they
    // fall at 4, 6, 8 and 10, as 12 is past the limit of 10.5.
    for (double y = r.top() + 2.5; y < r.bottom() - 1; y += 2)
        p.drawLine(QPointF(r.left() + 1.5, y), QPointF(r.right() - 1.5, y));
}

void bin(QPainter& p) {
    p.setPen(outline(kInk));
    p.setBrush(QColor(200, 205, 215));
    p.drawPolygon(QPolygonF({QPointF(3.5, 4.5), QPointF(12.5, 4.5), QPointF(11.5, 14.5), QPointF(4.5, 14.5)}));
    p.drawLine(QPointF(2, 4.5), QPointF(14, 4.5));
    p.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
    p.setPen(outline(kRed, 1.4));
    p.drawLine(QPointF(6, 7), QPointF(10, 12));
    p.drawLine(QPointF(10, 7), QPointF(6, 12));
}

// Something of the card's coming down to the computer: the card, an arrow.
void fromCard(QPainter& p, void (*what)(QPainter&)) {
    // The picture goes first, as the pale disc must mute its lower right corner before the arrow
    // is laid on top. It may leave any pen and brush behind, so both are set again here.
    what(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(QPointF(11.5, 11.5), 4.3, 4.3);
    arrow(p, QPointF(11.5, 7.8), QPointF(11.5, 13.6), kGreen);
}

void book(QPainter& p) {
    p.setPen(outline(kInk));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(1.5, 1.5, 9, 12), 1, 1);
    // Starting two units right of the cover's edge leaves a blue strip as the spine.
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 1.5, 7, 12));
    p.setBrush(kBlue.lighter(130));
    p.drawEllipse(QPointF(7, 5.5), 1.6, 1.6);
}

void calendar(QPainter& p) {
    p.setPen(outline(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 2.5, 10, 10));
    p.setBrush(kRed);
    p.drawRect(QRectF(1.5, 2.5, 10, 2.5));
}

void letters(QPainter& p) {
    envelope(p, QRectF(1.5, 2.5, 10, 7), QColor(255, 236, 190));
    envelope(p, QRectF(0.5, 5.5, 9, 6));
}

}  // namespace

std::vector<unsigned> pictureCommands() {
    // Each command here needs its case in commandPicture; without one the picture stays
    // transparent and is still written, with no message.
    return {kCmdFileOpen,      kCmdFileSave,  kCmdToggleCategoryBar, kCmdCopy,        kCmdDelete,
            kCmdLoadPhonebook, kCmdLoadMemos, kCmdNewMessage,        kCmdLoadMessages};
}

QImage commandPicture(unsigned command, int size) {
    QImage image = blankPicture(size);
    QPainter p(&image);
    unitScale(p, image);
    switch (command) {
    case kCmdFileOpen: folder(p); break;
    case kCmdFileSave: disk(p); break;
    case kCmdToggleCategoryBar:  // a window with its bar on the left
        p.setPen(outline(kInk));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(kLightBlue);
        p.drawRect(QRectF(1.5, 2.5, 4.5, 11));
        // Last, so that it runs over the top of both the window and its side bar.
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 2.5, 13, 2));
        break;
    case kCmdCopy:
        page(p, QRectF(1.5, 1.5, 8, 10));
        // The second page is filled, so it must come after the one it partly covers.
        page(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case kCmdDelete: bin(p); break;
    case kCmdLoadPhonebook: fromCard(p, book); break;
    case kCmdLoadMemos: fromCard(p, calendar); break;
    case kCmdNewMessage:  // a letter and a star of something new
        envelope(p, QRectF(1.5, 4.5, 11, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(kAmber);
        p.drawPolygon(QPolygonF({QPointF(13, 0.5), QPointF(14, 3), QPointF(16, 3.5), QPointF(14, 4.5), QPointF(13, 7),
                                 QPointF(12, 4.5), QPointF(10, 3.5), QPointF(12, 3)}));
        break;
    case kCmdLoadMessages: fromCard(p, letters); break;
    }
    return image;
}

}  // namespace korven::images
