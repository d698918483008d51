/*
 * Fades a window's opacity in or out step by step, busy-waiting between steps and processing
 * events so the fade is painted. A zero or negative step skips the steps and jumps straight to
 * fully opaque or fully transparent.
 */
#include "common/ui/window_fade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

namespace {

constexpr int OpacitySteps = 255;

void fade(QWidget *window, int stepMicroseconds, bool in)
{
    if (!window)
        return;
    if (stepMicroseconds <= 0) {
        const qreal end = in ? 1.0 : 0.0;
        if (window->windowOpacity() != end)
            window->setWindowOpacity(end);
        return;
    }
    // Events processed between steps may destroy the window.
    QPointer<QWidget> guard(window);
    // Fading out, step 1 sets 254/255 and step 255 sets 0. Fading in, step 255 sets exactly 1.0.
    // The loop stops early if the window is destroyed.
    for (int i = 1; i <= OpacitySteps && guard; ++i) {
        const int alpha = in ? i : OpacitySteps - i;
        guard->setWindowOpacity(alpha / double(OpacitySteps));
        delayMicroseconds(stepMicroseconds);
        QCoreApplication::processEvents();
    }
}

} // namespace

void delayMicroseconds(qint64 microseconds)
{
    if (microseconds <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    // The delay is turned into nanoseconds, so a 600 µs step spins until 600000 ns have elapsed.
    const qint64 target = microseconds * 1000;
    while (clock.nsecsElapsed() < target) {
    }
}

void fadeWindowOut(QWidget *window, int stepMicroseconds)
{
    fade(window, stepMicroseconds, false);
}

void fadeWindowIn(QWidget *window, int stepMicroseconds)
{
    fade(window, stepMicroseconds, true);
}
