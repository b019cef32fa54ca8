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

} // namespace korven::resources
