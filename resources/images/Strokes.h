#pragma once
// Small shapes the picture files share, in 16-unit coordinates.
#include <algorithm>
#include <cmath>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace korven::images {

inline QImage blankPicture(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A painter on image whose unit is a sixteenth of its width; lines of
// width w units stay whole pixels at 1x and 2x.
inline void unitScale(QPainter& p, const QImage& image) {
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(image.width() / 16.0, image.height() / 16.0);
}

inline QPen outline(QColor c, double w = 1) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// The set's colours: one blue for the card's own things, green for the
// computer, amber for messages, and a dark outline for all.
inline const QColor kInk(55, 60, 70);
inline const QColor kBlue(40, 90, 170);
inline const QColor kLightBlue(200, 218, 242);
inline const QColor kGreen(50, 140, 80);
inline const QColor kAmber(235, 170, 40);
inline const QColor kPaper(252, 252, 248);
inline const QColor kRed(205, 50, 45);

inline void envelope(QPainter& p, QRectF r, QColor paper = kPaper) {
    p.setPen(outline(kInk));
    p.setBrush(paper);
    p.drawRect(r);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({r.topLeft(), QPointF(r.center().x(), r.top() + r.height() * 0.6), r.topRight()}));
}

inline void arrow(QPainter& p, QPointF from, QPointF to, QColor c) {
    p.setPen(outline(c, 1.6));
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::max(1e-6, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({to + d * 1.2, to - d * 2.2 + n * 2.2, to - d * 2.2 - n * 2.2}));
}

inline void simChip(QPainter& p, QRectF r, QColor body) {
    QPainterPath card;
    card.moveTo(r.left(), r.top());
    card.lineTo(r.right() - 3, r.top());
    card.lineTo(r.right(), r.top() + 3);
    card.lineTo(r.right(), r.bottom());
    card.lineTo(r.left(), r.bottom());
    card.closeSubpath();
    p.setPen(outline(kInk));
    p.setBrush(body);
    p.drawPath(card);
    p.setBrush(QColor(230, 200, 90));
    p.setPen(outline(QColor(150, 120, 30), 0.6));
    p.drawRoundedRect(QRectF(r.left() + 2, r.center().y() - 1, r.width() - 5, 4.5), 0.8, 0.8);
}

inline void monitor(QPainter& p) {
    p.setPen(outline(kInk));
    p.setBrush(kLightBlue);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 1, 1);
    p.setBrush(kGreen.lighter(150));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(3, 4, 10, 6));
    p.setPen(outline(kInk));
    p.drawLine(QPointF(8, 11.5), QPointF(8, 13.5));
    p.drawLine(QPointF(5, 13.5), QPointF(11, 13.5));
}

inline void usbCard(QPainter& p) {
    p.setPen(outline(kInk));
    p.setBrush(QColor(190, 190, 195));
    p.drawRect(QRectF(0.5, 6.5, 4, 4));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(4.5, 3.5, 11, 10), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 230, 120));
    p.drawEllipse(QPointF(12.5, 8.5), 1.4, 1.4);
}

}  // namespace korven::images
