#include "shell/ui/lock_screen.h"
#include "shell/ui/screen_fit.h"
#include "tests/shell/ui/shell_harness.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

#include <map>

namespace {

// Where the main window's client area goes on the screens the test runs on (each run has one
// screen, set by the platform's configuration), worked out by hand from the offscreen frame of
// 2 px on every side: after login, locked, and after unlocking.
struct Expected {
    QRect afterLogin;
    QRect locked;
    QRect afterUnlock;
};

const std::map<std::pair<int, int>, Expected> ByScreen = {
    // The frame 1364 x 772 is taller than the screen: the client gives up 4 px and the top,
    // which the centring would raise to -42, stays on screen.
    {{1366, 768}, {QRect(3, 2, 1360, 764), QRect(483, 234, 400, 300), QRect(3, 2, 1360, 764)}},
    {{1600, 900}, {QRect(120, 26, 1360, 768), QRect(600, 300, 400, 300), QRect(120, 70, 1360, 768)}},
    {{1920, 1080}, {QRect(280, 116, 1360, 768), QRect(760, 390, 400, 300), QRect(280, 160, 1360, 768)}},
};

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    // First: no window of the program has been framed yet.
    void lateFrameIsMadeUpFor();
    void mainWindowStaysOnScreenThroughLoginLockAndUnlock();
};

void ScreenFitTest::mainWindowStaysOnScreenThroughLoginLockAndUnlock()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const auto expected = ByScreen.find({screen->size().width(), screen->size().height()});
    if (expected == ByScreen.end())
        QFAIL("no expected placement for this screen");
    const QRect available = screen->availableGeometry();

    ShellHarness h;
    h.extraFeatures = {installLockScreen};
    MainWindow *main = h.loggedIn();
    QVERIFY(main && main->isVisible());
    QCOMPARE(main->geometry(), expected->second.afterLogin);
    QVERIFY(available.contains(main->frameGeometry()));

    main->toolbarButton(8)->trigger();
    auto *lock = main->findChild<LockScreen *>();
    QVERIFY(lock->isLocked());
    QCOMPARE(main->geometry(), expected->second.locked);

    main->findChild<QLineEdit *>(QStringLiteral("编辑框_密码"))->setText(QStringLiteral("pw"));
    QVERIFY(lock->unlockProgram());
    QVERIFY(main->isVisible());
    QCOMPARE(main->geometry(), expected->second.afterUnlock);
    QVERIFY(available.contains(main->frameGeometry()));
    // The whole toolbar is there to be clicked.
    QVERIFY(available.contains(main->toolbar()->geometry().translated(main->geometry().topLeft())));
}

void ScreenFitTest::lateFrameIsMadeUpFor()
{
    // Placed before any window was ever framed, the window reckons without a frame; once shown
    // with its frame it is placed again.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    fitWindowOnScreen(&window, {available.size(), available.height(), 40});
    QCOMPARE(window.geometry(), available);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.geometry(), available.marginsRemoved(QMargins(2, 2, 2, 2)));
    QCOMPARE(window.frameGeometry(), available);
}

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
