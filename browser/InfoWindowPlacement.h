#pragma once
// Where the information window goes: its frame directly below the main
// window's, as wide, its client 300 pixels high. When the screen's
// available area has no room there it goes above, then below or above with
// less height, then beside the main window; only when none of these fits
// is it pushed into the area at its top, over the main window's title and
// tool bars rather than its status panes.
#include <QMargins>
#include <QRect>

class QWidget;

namespace korven::browser {

inline constexpr int kInfoWindowHeight = 300;
// Less than this and the list shows too few rows to be of use.
inline constexpr int kInfoWindowMinHeight = 150;

// mainFrame: the main window with its frame (title bar, borders); frame:
// the information window's frame margins (those of the main window before
// it is first shown); available: the screen's area without panels;
// minHeight: the least client height the window can take (its layout's
// minimum, else kInfoWindowMinHeight). Returns the information window's
// client geometry.
QRect infoWindowPlacement(const QRect& mainFrame, const QMargins& frame, const QRect& available,
                          int minHeight = kInfoWindowMinHeight);

// Places the information window by the rule above on the main window's screen.
void placeInfoWindow(QWidget& info, const QWidget& mainWindow);

}  // namespace korven::browser
