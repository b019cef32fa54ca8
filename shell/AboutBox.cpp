/*
 * Builds and paints a frameless modal dialog without child widgets. The constructor prepares the
 * text lines and fixes the size from the banner, showEvent uses that size to centre the window,
 * and paintEvent draws at fixed pixel positions. The 100-pixel strip above the banner is therefore
 * written into both the size and the drawing, and the two must change together.
 */
#include "shell/AboutBox.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace korven::shell {
namespace {

constexpr int kBannerWidth = 380;
constexpr int kBannerHeight = 110;

QFont boxFont(int pixelSize, bool bold) {
    // "MS Sans Serif" is rarely installed here; the sans-serif family stands in.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels, not points, keeps the texts in step with the fixed rectangles of
    // paintEvent at any screen resolution.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

CAboutBox::CAboutBox(const QString& title, const VersionStrings& version, const QPixmap& icon, const QPixmap& banner,
                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      title_(title),
      versionLine_(QString::fromStdString(aboutVersionLine(version))),
      legal_(QString::fromStdString(version.legalCopyright)),
      icon_(icon),
      banner_(banner) {
    setModal(true);
    // Without a banner the box becomes 380 x 210: the fallback 380 x 110 plus the strip for icon
    // and texts.
    int bannerHeight = banner_.isNull() ? kBannerHeight : banner_.height();
    int bannerWidth = banner_.isNull() ? kBannerWidth : banner_.width();
    setFixedSize(bannerWidth, bannerHeight + 100);
}

void CAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred over the parent, or on the screen without one.
    QRect area;
    // A hidden parent is passed over in favour of the screen. On a 1920 x 1080 area the centre is
    // (959, 539), and a 380 x 210 box has its own at (189, 104), so it moves to (770, 435).
    if (QWidget* owner = parentWidget(); owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

void CAboutBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(232, 232, 232));
    if (!banner_.isNull())
        p.drawPixmap(0, 100, banner_);
    if (!icon_.isNull())
        p.drawPixmap(QRect(20, 35, 32, 32), icon_);
    if (!title_.isEmpty()) {
        p.setFont(boxFont(30, true));
        p.setPen(QColor(58, 110, 165));
        p.drawText(QRect(70, 20, width() - 70, 36), Qt::AlignLeft | Qt::AlignTop, title_);
    }
    p.setFont(boxFont(12, false));
    p.setPen(QColor(80, 80, 80));
    p.drawText(QRect(75, 60, width() - 75, 16), Qt::AlignLeft | Qt::AlignTop, versionLine_);
    p.drawText(QRect(75, 80, width() - 75, 16), Qt::AlignLeft | Qt::AlignTop, legal_);
}

void CAboutBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        accept();
    else
        QDialog::mousePressEvent(event);
}

} // namespace korven::shell
