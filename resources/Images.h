#pragma once
// Icons and bitmaps by resource id, from the Qt resource drawn at build time.
#include <QIcon>
#include <QPixmap>

namespace korven::resources {

enum ImageId : unsigned {
    kIconNoDevice = 128,
    kIconConnected = 158,
    kIconRinging = 179,
    kIconSignal0 = 160,   // .. 165: no bars to five bars
    kIconSignal5 = 165,
    kBitmapToolBarNormal = 130,
    kBitmapToolBarDisabled = 131,
    kBitmapToolBarHot = 132,
    kBitmapPicturePanel = 166,
};

// A null pixmap or icon when the id has no image.
QPixmap iconPixmap(unsigned id);
QIcon icon(unsigned id);
QPixmap bitmap(unsigned id);
// The About box's 380 x 110 banner.
QPixmap banner();
// The program's own icon (windows, the About box, the desktop entry), in
// every drawn size; the tray shows the card's state instead.
QIcon programIcon();

} // namespace korven::resources
