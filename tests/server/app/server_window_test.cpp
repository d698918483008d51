/*
 * Drives a ServerWindow through QtTest: it checks the title, the placement and the geometry of its
 * log list 列表框1, then how appendLog and flushLog fill that list in batches, follow or keep the
 * scroll position, and drop old lines once the model's capacity is reached. Further cases cover
 * closing, which leaves the window hidden or minimized, the 时钟1 blink timer, and the 菜单 tray menu
 * whose 退出 action emits quitRequested.
 */
#include "server/app/server_window.h"
#include "server/core/server_log_model.h"

#include <QAction>
#include <QMenu>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

namespace {

// Collects the display text of every row in column 0 of the list's model, first to last; the tests
// compare the count and endings of these strings.
QStringList logLines(const QListView *log)
{
    QStringList lines;
    for (int row = 0; row < log->model()->rowCount(); ++row)
        lines << log->model()->index(row, 0).data().toString();
    return lines;
}

// The text of the topmost row in sight.
QString topLine(const QListView *log)
{
    // The point sits just inside the viewport's top-left corner, so indexAt hits whichever row is
    // drawn first at the current scroll position.
    return log->indexAt(QPoint(2, 2)).data().toString();
}

} // namespace

class ServerWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensAtItsPlaceAndSize()
    {
        ServerWindow window;
        window.show();
        // Size and position are compared only once the window is exposed, so they describe the
        // shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Zelquor进销存服务器"));
        QCOMPARE(window.size(), QSize(304, 353));
        QCOMPARE(window.pos(), QPoint(50, 50));
        auto *log = window.findChild<QListView *>(QStringLiteral("列表框1"));
        QVERIFY(log);
        QCOMPARE(log->pos(), QPoint(8, 8));
    }

    void logListFollowsTheWindowSize()
    {
        ServerWindow window;
        window.show();
        window.resize(500, 400);
        QTRY_COMPARE(window.size(), QSize(500, 400));
        auto *log = window.findChild<QListView *>(QStringLiteral("列表框1"));
        // At 500 by 400 the list keeps its origin at 8,8 and spans 468 by 346, that is 32 pixels
        // narrower and 54 lower than the window.
        QCOMPARE(log->geometry(), QRect(8, 8, 468, 346));
    }

    void logLinesAreAppendedWithTheirTime()
    {
        ServerWindow window;
        auto *log = window.findChild<QListView *>(QStringLiteral("列表框1"));
        window.appendLog(QStringLiteral("  客户进入"));
        // The first line shows at once, without waiting for a batch.
        QCOMPARE(logLines(log).size(), 1);
        // A line right behind another waits for the batch, a tenth of a second at most.
        window.appendLog(QStringLiteral("  客户离开"));
        QCOMPARE(logLines(log).size(), 1);
        // Ten batch periods give the timer room before the wait gives up.
        QTRY_COMPARE_WITH_TIMEOUT(logLines(log).size(), 2, 10 * ServerWindow::LogBatchMs);
        const QStringList lines = logLines(log);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith(QStringLiteral("  客户进入")));
        QVERIFY(lines[1].endsWith(QStringLiteral("  客户离开")));
        // "yyyy-MM-dd HH:mm:ss" in front.
        QCOMPARE(lines[0].size(), 19 + 6);
        QCOMPARE(log->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // The newest line stays in sight while nobody scrolls; someone reading further up is not
    // pulled down by new lines.
    void logFollowsItsEndUnlessScrolledUp()
    {
        ServerWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *log = window.findChild<QListView *>(QStringLiteral("列表框1"));
        QScrollBar *bar = log->verticalScrollBar();
        for (int i = 0; i < 200; ++i)
            window.appendLog(QStringLiteral("  客户进入"));
        // flushLog pushes pending lines into the list right away instead of waiting for the batch
        // timer.
        window.flushLog();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        // Scrolled to the top, the view must stay there after a new line, while the line itself is
        // still appended at the end.
        bar->setValue(0);
        window.appendLog(QStringLiteral("  客户离开"));
        window.flushLog();
        QCOMPARE(bar->value(), 0);
        QCOMPARE(logLines(log).size(), 201);
        QVERIFY(logLines(log).last().endsWith(QStringLiteral("  客户离开")));
    }

    // A full log drops its oldest line for each new one. Someone reading further up keeps the same
    // lines in sight until they are dropped themselves; a view at the end keeps showing the newest.
    void aFullLogKeepsItsNewestLinesAndTheReadersPlace()
    {
        ServerWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *log = window.findChild<QListView *>(QStringLiteral("列表框1"));
        constexpr int Capacity = ServerLogModel::DefaultCapacity;
        for (int i = 0; i < Capacity; ++i)
            window.appendLog(QStringLiteral("  客户进入%1").arg(i));
        window.flushLog();
        QScrollBar *bar = log->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());

        window.appendLog(QStringLiteral("  客户离开"));
        window.flushLog();
        QStringList lines = logLines(log);
        QCOMPARE(lines.size(), Capacity);
        // 客户进入0 was dropped to make room for the new line, so 客户进入1 is now first.
        QVERIFY(lines.first().endsWith(QStringLiteral("  客户进入1")));
        QVERIFY(lines.last().endsWith(QStringLiteral("  客户离开")));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(log->visualRect(log->model()->index(Capacity - 1, 0)).intersects(log->viewport()->rect()));

        bar->setValue(100);
        QCoreApplication::processEvents();
        const QString reading = topLine(log);
        // Row 100 holds 客户进入101 because rows now start at 客户进入1; this relies on the bar moving one
        // row per step.
        QVERIFY(reading.endsWith(QStringLiteral("  客户进入101")));
        for (int i = 0; i < 10; ++i)
            window.appendLog(QStringLiteral("  客户进入"));
        window.flushLog();
        QCoreApplication::processEvents();
        QCOMPARE(logLines(log).size(), Capacity);
        QCOMPARE(topLine(log), reading);
        // Ten new lines drop ten old ones, so every kept row moves up ten places; the bar falls
        // from 100 to 90 to keep the same line on top.
        QCOMPARE(bar->value(), 90);
    }

    void closingKeepsTheServerRunning()
    {
        ServerWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // close returns false because the window refuses to close; with a tray it is hidden,
        // otherwise it ends up minimized, which may take a moment, hence the retrying check.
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
        // With a 500 ms interval the busy icon must appear within 3 seconds; turning blinking off
        // stops the timer and clears the icon at once.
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
        // Triggering the action must emit quitRequested exactly once.
        QCOMPARE(quitting.size(), 1);
    }
};

QTEST_MAIN(ServerWindowTest)
#include "server_window_test.moc"
