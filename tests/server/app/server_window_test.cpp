#include "server/app/server_window.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

class ServerWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensAtItsPlaceAndSize()
    {
        ServerWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Zelquor进销存服务器"));
        QCOMPARE(window.size(), QSize(304, 353));
        QCOMPARE(window.pos(), QPoint(50, 50));
        auto *log = window.findChild<QListWidget *>(QStringLiteral("列表框1"));
        QVERIFY(log);
        QCOMPARE(log->pos(), QPoint(8, 8));
    }

    void logListFollowsTheWindowSize()
    {
        ServerWindow window;
        window.show();
        window.resize(500, 400);
        QTRY_COMPARE(window.size(), QSize(500, 400));
        auto *log = window.findChild<QListWidget *>(QStringLiteral("列表框1"));
        QCOMPARE(log->geometry(), QRect(8, 8, 468, 346));
    }

    void logLinesAreAppendedWithTheirTime()
    {
        ServerWindow window;
        window.appendLog(QStringLiteral("  客户进入"));
        window.appendLog(QStringLiteral("  客户离开"));
        auto *log = window.findChild<QListWidget *>(QStringLiteral("列表框1"));
        QCOMPARE(log->count(), 2);
        QVERIFY(log->item(0)->text().endsWith(QStringLiteral("  客户进入")));
        QVERIFY(log->item(1)->text().endsWith(QStringLiteral("  客户离开")));
        // "yyyy-MM-dd HH:mm:ss" in front.
        QCOMPARE(log->item(0)->text().size(), 19 + 6);
    }

    void closingKeepsTheServerRunning()
    {
        ServerWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.close());
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QVERIFY(window.isHidden());
        else
            QTRY_VERIFY(window.isMinimized());
    }

    void blinksWhileAQueryRuns()
    {
        ServerWindow window;
        auto *timer = window.findChild<QTimer *>(QStringLiteral("时钟1"));
        QVERIFY(timer);
        QVERIFY(!timer->isActive());
        window.setBlinking(true);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 500);
        QTRY_VERIFY_WITH_TIMEOUT(window.showsBusyIcon(), 3000);
        window.setBlinking(false);
        QVERIFY(!timer->isActive());
        QVERIFY(!window.showsBusyIcon());
    }

    void trayMenuQuits()
    {
        ServerWindow window;
        auto *menu = window.findChild<QMenu *>(QStringLiteral("菜单"));
        QVERIFY(menu);
        auto *quit = menu->findChild<QAction *>(QStringLiteral("退出"));
        QVERIFY(quit);
        QCOMPARE(quit->text(), QStringLiteral("退出"));
        QSignalSpy quitting(&window, &ServerWindow::quitRequested);
        quit->trigger();
        QCOMPARE(quitting.size(), 1);
    }
};

QTEST_MAIN(ServerWindowTest)
#include "server_window_test.moc"
