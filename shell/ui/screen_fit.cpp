#include "shell/ui/screen_fit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// How long after a placement a frame that the window manager adds late is still made up for.
constexpr qint64 LateFrameMs = 2000;

// The frame a window was last given; null until the window manager has framed it once.
QMargins knownFrame(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// The window's own frame once it has been framed; before that, the largest frame of the other
// top-level windows (the login window's, say), which the window manager will likely give this
// one too.
QMargins expectedFrame(const QWidget *window)
{
    const QMargins own = knownFrame(window);
    if (!own.isNull())
        return own;
    QMargins largest;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || other->windowType() == Qt::Popup || other->windowType() == Qt::ToolTip)
            continue;
        const QMargins frame = knownFrame(other);
        largest = QMargins(std::max(largest.left(), frame.left()), std::max(largest.top(), frame.top()),
                           std::max(largest.right(), frame.right()), std::max(largest.bottom(), frame.bottom()));
    }
    return largest;
}

void place(QWidget *window, const WindowPlacementWish &wish, QMargins frame)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(wish.clientSize);
        return;
    }
    window->setGeometry(placeWindow(screen->geometry(), screen->availableGeometry(), frame, wish));
}

// Places the window once more when its real frame shows up different from the one it was placed
// with. Lives on the window; goes after one correction or when its time is up.
class LateFrameWatcher : public QObject {
public:
    LateFrameWatcher(QWidget *window, const WindowPlacementWish &wish, QMargins placedWith)
        : QObject(window)
        , m_window(window)
        , m_wish(wish)
        , m_placedWith(placedWith)
    {
        setObjectName(QStringLiteral("LateFrameWatcher"));
        m_age.start();
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            break;
        default:
            return false;
        }
        if (m_age.elapsed() > LateFrameMs) {
            deleteLater();
            return false;
        }
        const QMargins frame = knownFrame(m_window);
        if (!m_window->isVisible() || frame == m_placedWith || (m_window->windowState() & ~Qt::WindowActive) != 0)
            return false;
        m_window->removeEventFilter(this);
        deleteLater();
        place(m_window, m_wish, frame);
        return false;
    }

private:
    QWidget *m_window;
    WindowPlacementWish m_wish;
    QMargins m_placedWith;
    QElapsedTimer m_age;
};

} // namespace

void fitWindowOnScreen(QWidget *window, const WindowPlacementWish &wish)
{
    if (!window)
        return;
    // A newer wish replaces the watch of an earlier one.
    const QObjectList children = window->children();
    for (QObject *old : children) {
        if (old->objectName() == QStringLiteral("LateFrameWatcher"))
            delete old;
    }
    const QMargins frame = expectedFrame(window);
    place(window, wish, frame);
    new LateFrameWatcher(window, wish, frame);
}
