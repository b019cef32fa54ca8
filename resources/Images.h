#pragma once
// Icons and bitmaps by resource id, from the Qt resource drawn at build time.
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <cstdint>

namespace korven::resources {

enum ImageId : unsigned {
    kIconNoDevice = 128,
    kIconConnected = 158,
    kIconRinging = 179,
    kIconSignal0 = 160,  // .. 165: no bars to five bars
    kIconSignal5 = 165,
    kBitmapToolBarNormal = 130,
    kBitmapToolBarDisabled = 131,
    kBitmapToolBarHot = 132,
    kBitmapPicturePanel = 166,
    kCursorSizeLeftRight = 147,  // a docking bar sized by its left or right edge
    kCursorSizeUpDown = 148,  // by its top or bottom edge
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
// The information window's picture of a tree category (a group's node: the
// group picture) and of a tool-bar command, at 16 and 32 pixels; null when
// there is none.
QIcon categoryIcon(std::uint32_t code);
QIcon commandIcon(unsigned command);
// Cursor 147 or 148, its hot spot in the middle; the arrow for another id.
QCursor sizingCursor(unsigned id);

} // namespace korven::resources
