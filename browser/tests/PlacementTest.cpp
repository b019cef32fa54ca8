// Where the information window opens, on a 1400 x 900 screen as the one it
// was found off-screen on, and on smaller and wider ones.
#include <gtest/gtest.h>

#include "browser/InfoWindowPlacement.h"

using korven::browser::infoWindowPlacement;

TEST(InfoWindowPlacement, BelowWhenItFitsElseAboveShorterOrBeside) {
    const QMargins frame(4, 24, 4, 4);  // a title bar and thin borders
    const QSize mainSize(703, 553);  // 695 x 525 inside that frame
    struct Case {
        const char* name;
        QRect available;
        QPoint mainAt;
        QRect client;
        bool overMain;
    };
    const Case cases[] = {
        {"below", {0, 0, 1400, 900}, {0, 0}, {4, 577, 695, 300}, false},
        {"aboveWhenBelowIsShort", {0, 0, 1400, 900}, {600, 340}, {604, 36, 695, 300}, false},
        {"belowShorter", {0, 0, 1400, 900}, {0, 120}, {4, 697, 695, 199}, false},
        {"aboveShorter", {0, 0, 1400, 900}, {100, 200}, {104, 24, 695, 172}, false},
        {"beside", {0, 0, 2560, 600}, {0, 30}, {707, 54, 695, 300}, false},
        {"pushedInAtTheTop", {0, 0, 1024, 600}, {0, 20}, {4, 24, 695, 300}, true},
        {"panelOnTop", {0, 32, 1400, 868}, {0, 32}, {4, 609, 695, 287}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect main(c.mainAt, mainSize);
        const QRect client = infoWindowPlacement(main, frame, c.available);
        EXPECT_EQ(client, c.client);
        const QRect outer = client.marginsAdded(frame);
        EXPECT_TRUE(c.available.contains(outer)) << "on the screen";
        EXPECT_EQ(outer.intersects(main), c.overMain);
    }
}

// Found under a window manager: the window's layout will not go below 243
// pixels, so the 150 left below a centred main window was grown back and
// ran off the screen. A room smaller than the window's minimum is no room.
TEST(InfoWindowPlacement, NeverShorterThanTheWindowCanBe) {
    const QMargins frame(4, 24, 4, 4);
    const QSize mainSize(703, 553);
    struct Case {
        const char* name;
        QPoint mainAt;
        int minHeight;
        QRect client;
        bool overMain;
    };
    const Case cases[] = {
        {"shorterBelowWhenItCan", {348, 150}, 150, {352, 727, 695, 169}, false},
        {"topWhenNeitherRoomHoldsIt", {348, 150}, 243, {352, 24, 695, 300}, true},
        {"tallerThanWanted", {0, 0}, 310, {4, 577, 695, 310}, false},
    };
    const QRect available(0, 0, 1400, 900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect main(c.mainAt, mainSize);
        const QRect client = infoWindowPlacement(main, frame, available, c.minHeight);
        EXPECT_EQ(client, c.client);
        const QRect outer = client.marginsAdded(frame);
        EXPECT_TRUE(available.contains(outer)) << "on the screen";
        EXPECT_EQ(outer.intersects(main), c.overMain);
    }
}
