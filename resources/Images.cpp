/*
 * Turns ids into file names and loads those pictures from the compiled-in Qt resource, which load
 * registers on first use. A missing picture stays null on its way to the caller, except in
 * sizingCursor, which gives the arrow instead.
 */
#include "resources/Images.h"

// Stays outside the namespace: Q_INIT_RESOURCE declares a global function and would not link from
// inside one.
inline void initKorvenImages() { Q_INIT_RESOURCE(korven_images); }

namespace korven::resources {
namespace {

QPixmap load(const QString& name) {
    static const bool registered = (initKorvenImages(), true);
    (void)registered;
    return QPixmap(QStringLiteral(":/korven/") + name);
}

} // namespace

QPixmap iconPixmap(unsigned id) { return load(QStringLiteral("icon%1.png").arg(id)); }

QIcon icon(unsigned id) {
    QPixmap pixmap = iconPixmap(id);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QPixmap bitmap(unsigned id) { return load(QStringLiteral("bitmap%1.png").arg(id)); }

QPixmap banner() { return load(QStringLiteral("banner.png")); }

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) icon.addPixmap(load(QStringLiteral("program%1.png").arg(size)));
    return icon;
}

namespace {

QIcon pictureIcon(const QString& stem) {
    QIcon icon;
    for (int size : {16, 32}) {
        const QPixmap pixmap = load(stem + QStringLiteral("_%1.png").arg(size));
        if (!pixmap.isNull()) icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

// 0x40003 >> 16 is 4, so the code becomes 0x40000 and the files are category40000_16.png and
// category40000_32.png. The number is written in hex without leading zeros: 0x0FFFF gives
// categoryffff.
QIcon categoryIcon(std::uint32_t code) {
    // Kind 4: the members of one group, all with the group picture.
    if ((code >> 16) == 4) code = 0x40000;
    return pictureIcon(QStringLiteral("category%1").arg(code, 0, 16));
}

QIcon commandIcon(unsigned command) { return pictureIcon(QStringLiteral("command%1").arg(command)); }

QCursor sizingCursor(unsigned id) {
    const QPixmap pixmap = load(QStringLiteral("cursor%1.png").arg(id));
    if (pixmap.isNull()) return QCursor(Qt::ArrowCursor);
    return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

} // namespace korven::resources
