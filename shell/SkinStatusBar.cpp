/*
 * Paints a row of panes, an icon and a corner grip by hand, and carries a real progress bar as a
 * child widget. Callers first set the pane widths, which discards earlier texts and colours, and
 * then fill the panes by index; an index out of range is ignored or answered with a default.
 * Painting and tooltips both take their geometry from paneRect, so a pane's tooltip belongs to the
 * rectangle drawn for it.
 */
#include "shell/SkinStatusBar.h"

#include <QFont>
#include <QPainter>
#include <QProgressBar>
#include <QHelpEvent>
#include <QResizeEvent>
#include <QToolTip>

namespace korven::shell {
namespace {
constexpr int kLeftMargin = 2;
constexpr int kBarHeight = 26;
const QColor kBarColour(232, 232, 232);
} // namespace

// Red sits in the lowest byte, the reverse of Qt's own order: 0x000000FF is red and 0x00FF0000 is
// blue.
QColor colourFromRgb(quint32 colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

CSkinStatusBar::CSkinStatusBar(QWidget* parent) : QStatusBar(parent), progress_(new QProgressBar(this)) {
    setSizeGripEnabled(false);
    setFixedHeight(kBarHeight);
    // The pane widths were laid out for a small dialog font; a CJK face keeps
    // the Chinese texts readable at that size.
    QFont small(QStringLiteral("WenQuanYi Micro Hei"));
    small.setStyleHint(QFont::SansSerif);
    small.setPixelSize(11);
    setFont(small);
    progress_->setObjectName(QStringLiteral("progress%1").arg(kProgressId));
    progress_->setFixedSize(160, 16);
    progress_->setTextVisible(false);
    // Starts disabled and hidden; whoever uses it through progressBar() has to enable and show it.
    progress_->setEnabled(false);
    progress_->hide();
}

void CSkinStatusBar::setPanes(const std::vector<int>& widths) {
    // Replaces every pane, so texts, colours and disabled flags must be set again after a call.
    panes_.assign(widths.size(), Pane{});
    for (size_t i = 0; i < widths.size(); ++i)
        panes_[i].width = widths[i];
    update();
}

// The 6 spare pixels exceed the 4 or 2 that clippedTextAt subtracts, so a pane of this width never
// counts as clipped: a 50-pixel text gives 56, which leaves 52 in the first pane.
int CSkinStatusBar::textWidth(const QString& text) const {
    // The first pane's text starts 2 pixels in; every pane keeps a pixel of
    // its frame on each side clear.
    return QFontMetrics(font()).horizontalAdvance(text) + 6;
}

// Schedules no repaint, unlike the text setter; setting the colour first and the text after it
// shows both together.
void CSkinStatusBar::setPaneColour(int index, quint32 colour) {
    if (validPane(index))
        panes_[index].colour = colour;
}

void CSkinStatusBar::setPaneText(int index, const QString& text) {
    if (!validPane(index))
        return;
    panes_[index].text = text;
    update();
}

void CSkinStatusBar::setPaneDisabled(int index, bool disabled) {
    if (!validPane(index))
        return;
    panes_[index].disabled = disabled;
    update();
}

QString CSkinStatusBar::paneText(int index) const { return validPane(index) ? panes_[index].text : QString(); }

quint32 CSkinStatusBar::paneColour(int index) const { return validPane(index) ? panes_[index].colour : 0; }

// With widths 100 and 50, pane 1 starts at 2 + 100 + 2 = 104. The sum is not limited to the bar,
// so later panes can lie beyond its right edge.
QRect CSkinStatusBar::paneRect(int index) const {
    if (!validPane(index))
        return {};
    int x = kLeftMargin;
    for (int i = 0; i < index; ++i)
        x += panes_[i].width + kPaneGap;
    return QRect(x, 2, panes_[index].width, height() - 4);
}

QString CSkinStatusBar::clippedTextAt(const QPoint& pos) const {
    const QFontMetrics fm(font());
    for (int i = 0; i < int(panes_.size()); ++i) {
        const QRect r = paneRect(i);
        if (!r.contains(pos) || panes_[i].disabled) continue;
        // These margins follow the text offset and clip rectangle in paintEvent and must change
        // with them.
        const int room = r.width() - (i == 0 ? 4 : 2);
        return fm.horizontalAdvance(panes_[i].text) > room ? panes_[i].text : QString();
    }
    return {};
}

bool CSkinStatusBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString whole = clippedTextAt(help->pos());
        // Hiding also clears a tooltip left over from a neighbouring pane.
        if (whole.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), whole, this);
        return true;
    }
    return QStatusBar::event(event);
}

// The pane index is checked when painting, so the icon may be set before the panes exist.
void CSkinStatusBar::setIcon(int paneIndex, const QPixmap& icon) {
    iconPane_ = paneIndex;
    icon_ = icon;
    update();
}

void CSkinStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    // The progress bar always sits in the middle of the bar, over the panes.
    int top = (height() - 16) / 2 + 1;
    // The 160 and 16 repeat the fixed size given in the constructor; in a bar 800 wide, left is
    // 320.
    int left = (width() - 160) / 2;
    progress_->move(left, top);
}

void CSkinStatusBar::paintEvent(QPaintEvent*) {
    // Qt paints widgets through a back buffer, so this does not flicker.
    QPainter p(this);
    p.fillRect(rect(), kBarColour);
    p.setFont(font());
    for (int i = 0; i < int(panes_.size()); ++i) {
        const Pane& pane = panes_[i];
        QRect r = paneRect(i);
        p.setPen(Qt::white);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // A disabled pane keeps its frame but shows no text.
        if (pane.disabled)
            continue;
        p.setPen(colourFromRgb(pane.colour));
        // The first pane is left-aligned, 2 pixels in; the others are centred as long as their
        // text fits.
        QRect textRect = r.adjusted(i == 0 ? 2 : 0, 1, 0, 0);
        // A text wider than its pane keeps its beginning visible.
        bool centred = i != 0 && p.fontMetrics().horizontalAdvance(pane.text) <= textRect.width();
        // The clip must end with this pane, or the frames and texts of the following ones would be
        // cut off.
        p.save();
        p.setClipRect(r.adjusted(1, 1, -1, -1));
        p.drawText(textRect, (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop, pane.text);
        p.restore();
    }
    QWidget* top = window();
    // Diagonal lines every 3 pixels imitate a size grip in the bottom right corner, left out when
    // the window is maximized. They are drawing only, as the real grip is switched off.
    if (!top || !top->isMaximized()) {
        p.setPen(Qt::white);
        int right = width() - 1;
        int bottom = height() - 1;
        for (int k = 0; k < height(); k += 3)
            p.drawLine(right - k, bottom, right, bottom - k);
    }
    // Drawn last, so pane frames and texts do not cover it.
    if (!icon_.isNull() && validPane(iconPane_)) {
        QRect r = paneRect(iconPane_);
        p.drawPixmap(QRect(r.topLeft(), QSize(32, 32)), icon_);
    }
}

} // namespace korven::shell
