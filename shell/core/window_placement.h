#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// What a window asks of its placement: its client size (the window without the window manager's
// frame), the height its vertical centring reckons with, and how far above the centre it sits.
struct WindowPlacementWish {
    QSize clientSize;
    int centringHeight = 0;
    int lift = 0;
};

// Where a top-level window goes. Its frame (the client plus `frame`) is centred on `screen`,
// reckoning with wish.centringHeight instead of the client height and raised by wish.lift; then
// the frame is kept wholly inside `available` (the screen less its task bars and docks): a frame
// larger than that area first gives up client pixels until it fits, and the frame is then moved
// in from every edge it crosses. Divisions truncate toward zero.
//
// Returns the client geometry in the desktop's coordinates, as QWidget::setGeometry takes it
// for a top-level window. The client keeps at least 1 x 1 pixel.
QRect placeWindow(const QRect &screen, const QRect &available, QMargins frame, const WindowPlacementWish &wish);
