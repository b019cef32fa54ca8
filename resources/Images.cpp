#include "resources/Images.h"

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

} // namespace korven::resources
