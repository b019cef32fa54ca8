/*
 * Paints one line of text over a solid fill; the setters store their values and ask for a repaint,
 * and paintEvent draws whatever was stored last.
 */
#include "browser/CaptionBar.h"

#include <QPainter>

namespace korven::browser {

CCaptionBar::CCaptionBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One and a half times the system's title font, the fraction cut off.
    QFont f = font();
    // A font height of 15 gives 16.875, so 16 pixels.
    f.setPixelSize(int(QFontMetrics(f).height() * 1.5 * 0.75));
    setFont(f);
    // Qt no longer clears the background first, so paintEvent must fill the whole rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CCaptionBar::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    update();
}

void CCaptionBar::setColours(const QColor& text, const QColor& background) {
    textColour_ = text;
    background_ = background;
    update();
}

void CCaptionBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background_);
    p.setPen(textColour_);
    p.drawText(rect().adjusted(6, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

} // namespace korven::browser
