#pragma once

#include "shell/core/window_placement.h"

class QWidget;

// Sizes and places the top-level `window` by placeWindow on the screen it belongs to, with the
// frame its window manager draws around it. Before a window's first showing the frame is not
// known yet: the frame of another top-level window stands in, and when the real frame
// turns out different during the next two seconds the window is placed once more, so that no
// part of it ends up outside the screen's available area.
//
// Thread rules: UI thread only.
void fitWindowOnScreen(QWidget *window, const WindowPlacementWish &wish);
