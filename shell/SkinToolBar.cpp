/*
 * Cuts image strips into icons and paints a flat tool bar behind them. setImageLists fills the
 * three picture sets, and imageIcon then combines the pictures at one index into a single icon, so
 * the strips must be set first and share the same order.
 */
#include "shell/SkinToolBar.h"

#include <QBitmap>
#include <QPainter>

namespace korven::shell {
namespace {
const QColor kBarColour(232, 232, 232);
constexpr int kImageSize = 32;
} // namespace

std::vector<QPixmap> splitImageStrip(const QPixmap& strip) {
    std::vector<QPixmap> images;
    if (strip.isNull())
        return images;
    // Only whole cells count: a strip 100 pixels wide gives 3 images and its last 4 pixels are
    // dropped.
    for (int x = 0; x + kImageSize <= strip.width(); x += kImageSize) {
        QPixmap cell = strip.copy(x, 0, kImageSize, kImageSize);
        // MaskInColor turns the pixels of exactly this colour transparent, so the bar shows
        // through.
        cell.setMask(cell.createMaskFromColor(kBarColour, Qt::MaskInColor));
        images.push_back(cell);
    }
    return images;
}

CSkinToolBar::CSkinToolBar(QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(kImageSize, kImageSize));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void CSkinToolBar::setImageLists(const QPixmap& normal, const QPixmap& disabled, const QPixmap& hot) {
    normal_ = splitImageStrip(normal);
    disabled_ = splitImageStrip(disabled);
    hot_ = splitImageStrip(hot);
}

// Where a set has no picture at index, that mode is left out and Qt derives it from the pictures
// present.
QIcon CSkinToolBar::imageIcon(int index) const {
    QIcon icon;
    auto add = [&](const std::vector<QPixmap>& set, QIcon::Mode mode) {
        if (index >= 0 && index < int(set.size()))
            icon.addPixmap(set[index], mode);
    };
    add(normal_, QIcon::Normal);
    add(disabled_, QIcon::Disabled);
    add(hot_, QIcon::Active);
    return icon;
}

// The base class is not called, so the style draws no background or border of its own.
void CSkinToolBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBarColour);
}

} // namespace korven::shell
