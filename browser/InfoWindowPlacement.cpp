#include "browser/InfoWindowPlacement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace korven::browser {

QRect infoWindowPlacement(const QRect& mainFrame, const QMargins& frame, const QRect& available, int minHeight) {
    const int width = mainFrame.width();
    // A height below the window's minimum would be grown back by its layout
    // and run off the screen.
    minHeight = std::max(minHeight, kInfoWindowMinHeight);
    const int wanted = std::max(kInfoWindowHeight, minHeight);
    const int extra = frame.top() + frame.bottom();
    const int roomBelow = available.bottom() - mainFrame.bottom() - extra;  // client pixels
    const int roomAbove = mainFrame.top() - available.top() - extra;
    // An outer rectangle at (left, top) with that client height, as a client rectangle.
    auto client = [&](int left, int top, int height) {
        return QRect(left, top, width, height + extra).marginsRemoved(frame);
    };
    const int left = mainFrame.left();
    if (roomBelow >= wanted) return client(left, mainFrame.bottom() + 1, wanted);
    if (roomAbove >= wanted) return client(left, mainFrame.top() - wanted - extra, wanted);
    if (roomBelow >= minHeight && roomBelow >= roomAbove) return client(left, mainFrame.bottom() + 1, roomBelow);
    if (roomAbove >= minHeight) return client(left, available.top(), roomAbove);
    const int height = std::min(wanted, available.height() - extra);
    const int top = std::clamp(mainFrame.top(), available.top(), available.bottom() + 1 - height - extra);
    if (available.right() - mainFrame.right() >= width) return client(mainFrame.right() + 1, top, height);
    if (mainFrame.left() - available.left() >= width) return client(mainFrame.left() - width, top, height);
    // Nowhere beside it: inside the area, at its top, so the main window's
    // status panes stay in sight.
    const int pushedLeft =
        std::clamp(left, available.left(), std::max(available.left(), available.right() + 1 - width));
    return client(pushedLeft, available.top(), height);
}

namespace {

QMargins frameMarginsOf(const QWidget& w) {
    const QRect outer = w.frameGeometry();
    const QRect inner = w.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

}  // namespace

void placeInfoWindow(QWidget& info, const QWidget& mainWindow) {
    const QRect outer = mainWindow.frameGeometry();
    // Before it is first shown the window manager has not framed it yet:
    // its frame will be as the main window's.
    const QMargins frame = frameMarginsOf(info.isVisible() ? info : mainWindow);
    const QScreen* screen = mainWindow.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(outer.topLeft(), QSize(outer.width(), 4096));
    const int minHeight = std::max(info.minimumHeight(), info.minimumSizeHint().height());
    info.setGeometry(infoWindowPlacement(outer, frame, available, minHeight));
}

}  // namespace korven::browser
