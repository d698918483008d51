/*
 * Checks placeWindow, which returns the client rectangle of a window. The frame is centred on the
 * screen and raised by the wish's lift. It is then kept inside the available area, and the client
 * loses pixels only where the frame cannot fit. Each case below was worked by hand, and the loop
 * also checks that a frame which fits ends up inside the available area.
 */
#include "shell/core/window_placement.h"

#include <gtest/gtest.h>

namespace {

// From the cases: a client size, the height the frame is centred as, and the lift. For example,
// (900 - 768) / 2 - 40 = 26 on a 900-high screen.
const WindowPlacementWish AfterLogin{QSize(1360, 768), 768, 40};
// Centred as 760 high with no lift: on a 900-high desktop, (900 - 760) / 2 = 70. On a 768-high
// laptop it gives 4, and the 768-high client would then end at 772, so it is moved up to 0.
const WindowPlacementWish AfterUnlock{QSize(1360, 768), 760, 0};
// A 400 by 300 window centred with no lift. With 2 px margins the frame is 404 by 304, giving x =
// (1366 - 404) / 2 + 2 = 483 and y = (768 - 304) / 2 + 2 = 234.
const WindowPlacementWish Locked{QSize(400, 300), 300, 0};

// One hand-worked placement: the inputs to placeWindow and the client rectangle it must return.
struct PlacementCase {
    // Shown by SCOPED_TRACE, so a failing case names itself.
    const char *what;
    QRect screen;
    QRect available;
    // Frame thickness around the client. Centring uses the outer size: with (1, 24, 1, 1) on 1920
    // by 1080, the outer x is (1920 - 1362) / 2 = 279 and the client x is 280.
    QMargins frame;
    WindowPlacementWish wish;
    // Expected client rectangle, excluding the frame.
    QRect client;
};

// Worked by hand: the frame is centred on the screen (raised by the lift), then kept inside the
// available area, giving up client pixels only where the frame cannot fit at all.
const PlacementCase Cases[] = {
    {"desktop, room to spare: the centred frame 40 px above the middle", QRect(0, 0, 1600, 900), QRect(0, 0, 1600, 900),
     QMargins(), AfterLogin, QRect(120, 26, 1360, 768)},
    {"laptop: the raised frame would start at -40", QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768), QMargins(),
     AfterLogin, QRect(3, 0, 1360, 768)},
    {"laptop with a task bar and a title bar: the client shrinks to fit", QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 728),
     QMargins(4, 30, 4, 4), AfterLogin, QRect(4, 30, 1358, 694)},
    {"task bar at the top of a large screen: the centre is kept", QRect(0, 0, 1920, 1080), QRect(0, 40, 1920, 1040),
     QMargins(1, 24, 1, 1), AfterLogin, QRect(280, 127, 1360, 768)},
    {"task bar at the top of a laptop: the frame starts below it", QRect(0, 0, 1366, 768), QRect(0, 36, 1366, 732),
     QMargins(), AfterLogin, QRect(3, 36, 1360, 732)},
    {"unlock on a laptop: centred as if 760 high would cut 4 px at the bottom", QRect(0, 0, 1366, 768),
     QRect(0, 0, 1366, 768), QMargins(), AfterUnlock, QRect(3, 0, 1360, 768)},
    {"unlock on a desktop", QRect(0, 0, 1600, 900), QRect(0, 0, 1600, 900), QMargins(), AfterUnlock,
     QRect(120, 70, 1360, 768)},
    {"the locked window in the middle", QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 728), QMargins(2, 2, 2, 2), Locked,
     QRect(483, 234, 400, 300)},
    {"a second screen right of the first", QRect(1366, 0, 1600, 900), QRect(1366, 0, 1600, 900), QMargins(),
     AfterLogin, QRect(1486, 26, 1360, 768)},
    {"a small screen with a dock on the left", QRect(0, 0, 1024, 600), QRect(64, 0, 960, 600), QMargins(), AfterLogin,
     QRect(64, 0, 960, 600)},
    {"a frame larger than the room keeps a pixel of client", QRect(0, 0, 10, 10), QRect(0, 0, 10, 10),
     QMargins(8, 8, 8, 8), Locked, QRect(8, 8, 1, 1)},
};

TEST(WindowPlacementTest, FrameIsCentredThenKeptInsideTheAvailableArea)
{
    for (const PlacementCase &c : Cases) {
        SCOPED_TRACE(c.what);
        const QRect client = placeWindow(c.screen, c.available, c.frame, c.wish);
        EXPECT_EQ(client, c.client);
        // Rebuilds the outer frame from the returned client, to check where the whole window
        // lands.
        const QRect outer = client.marginsAdded(c.frame);
        // The containment check runs only when the frame can fit. In the 10 by 10 case the frame
        // alone is 16 px wide, so the client keeps one pixel and the frame overhangs.
        if (outer.width() <= c.available.width() && outer.height() <= c.available.height()) {
            EXPECT_TRUE(c.available.contains(outer));
        }
    }
}

} // namespace
