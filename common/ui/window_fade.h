#pragma once

#include <QtGlobal>

class QWidget;

// Busy-waits `microseconds` on the high-resolution clock (the fades' step delay).
void delayMicroseconds(qint64 microseconds);

// Fades a top-level window over 255 opacity steps, waiting `stepMicroseconds` and processing
// pending events after each step. Out ends fully transparent (the caller hides the window), in
// ends fully opaque. With a step of 0 the window jumps to the end state. Where the platform has
// no window opacity the steps change nothing visible.
void fadeWindowOut(QWidget *window, int stepMicroseconds);
void fadeWindowIn(QWidget *window, int stepMicroseconds);
