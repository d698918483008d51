#include "common/ui/busy_lock.h"
#include "common/ui/job_progress.h"
#include "common/ui/job_runner.h"
#include "common/ui/status_reporter.h"
#include "common/ui/testing/scripted_prompter.h"
#include "common/ui/window_fade.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <thread>

class CommonUiTest : public QObject {
    Q_OBJECT

private slots:
    void busyLockCountsHoldsPerScope();
    void busyLockHolderMovesAndOutlivesTheLock();
    void jobRunnerWorksOffTheUiThreadAndDeliversOnIt();
    void jobRunnerRunsJobsInOrderWithMoveOnlyResults();
    void jobRunnerDestroyedDropsPendingDeliveries();
    void jobProgressCoalescesAFloodIntoOneUpdate();
    void scriptedPrompterAnswersInOrderAndNotesSurprises();
    void fadesEndAtTheirOpacityAndProcessEvents();
};

void CommonUiTest::busyLockCountsHoldsPerScope()
{
    QWidget toolbar;
    QWidget mainTab;
    BusyLock lock(&toolbar, &mainTab);
    QSignalSpy changes(&lock, &BusyLock::busyChanged);

    {
        auto first = lock.hold();
        auto second = lock.hold();
        QVERIFY(lock.isBusy());
        QVERIFY(!toolbar.isEnabled());
        QVERIFY(!mainTab.isEnabled());
        first.release();
        QVERIFY(lock.isBusy());
        QVERIFY(!mainTab.isEnabled());
    }
    QVERIFY(!lock.isBusy());
    QVERIFY(toolbar.isEnabled());
    QVERIFY(mainTab.isEnabled());
    QCOMPARE(changes.count(), 2);

    {
        auto tabOnly = lock.hold(BusyScope::MainTabOnly);
        QVERIFY(lock.isBusy());
        QVERIFY(toolbar.isEnabled());
        QVERIFY(!mainTab.isEnabled());
    }
    {
        auto toolbarOnly = lock.hold(BusyScope::ToolbarOnly);
        QVERIFY(!lock.isBusy());
        QVERIFY(!toolbar.isEnabled());
        QVERIFY(mainTab.isEnabled());
        // A job ending meanwhile leaves the toolbar to the remaining holder.
        lock.hold().release();
        QVERIFY(!toolbar.isEnabled());
        QVERIFY(mainTab.isEnabled());
    }
    QVERIFY(toolbar.isEnabled());
}

void CommonUiTest::busyLockHolderMovesAndOutlivesTheLock()
{
    QWidget toolbar;
    QWidget mainTab;
    BusyLock::Holder kept;
    {
        BusyLock lock(&toolbar, &mainTab);
        BusyLock::Holder moved;
        {
            auto original = lock.hold();
            moved = std::move(original);
            QVERIFY(!original.holds());
        }
        QVERIFY(lock.isBusy());
        moved = lock.hold(BusyScope::ToolbarOnly); // releases the first hold
        QVERIFY(!lock.isBusy());
        QVERIFY(!toolbar.isEnabled());
        kept = std::move(moved);
    }
    kept.release(); // the lock is gone: nothing to do, nothing to crash on
    QVERIFY(!kept.holds());
}

void CommonUiTest::jobRunnerWorksOffTheUiThreadAndDeliversOnIt()
{
    JobRunner runner;
    QThread *uiThread = QThread::currentThread();
    QThread *workThread = nullptr;
    QThread *doneThread = nullptr;
    int delivered = 0;
    runner.run([&](JobContext &) {
        workThread = QThread::currentThread();
        return 41;
    }, [&](int value) {
        doneThread = QThread::currentThread();
        delivered = value + 1;
    });
    QVERIFY(!runner.isIdle());
    QSignalSpy idle(&runner, &JobRunner::idle);
    QVERIFY(runner.waitForIdle());
    QCOMPARE(delivered, 42);
    QVERIFY(workThread != nullptr && workThread != uiThread);
    QCOMPARE(doneThread, uiThread);
    QCOMPARE(idle.count(), 1);
}

void CommonUiTest::jobRunnerRunsJobsInOrderWithMoveOnlyResults()
{
    JobRunner runner;
    QStringList order;
    auto owned = std::make_unique<QString>(QStringLiteral("carried"));
    for (int i = 0; i < 5; ++i) {
        runner.run([i](JobContext &) { return std::make_unique<int>(i); },
                   [&order](std::unique_ptr<int> value) { order << QString::number(*value); });
    }
    runner.run([owned = std::move(owned)](JobContext &) { return *owned; },
               [&order](QString text) { order << text; });
    // A job started from a delivery runs after the ones already queued.
    runner.run([](JobContext &) {}, [&runner, &order] {
        runner.run([](JobContext &) {}, [&order] { order << QStringLiteral("late"); });
    });
    QVERIFY(runner.waitForIdle());
    QCOMPARE(order, (QStringList{u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"carried"_qs, u"late"_qs}));
}

void CommonUiTest::jobRunnerDestroyedDropsPendingDeliveries()
{
    bool worked = false;
    bool delivered = false;
    {
        JobRunner runner;
        runner.run([&worked](JobContext &) { worked = true; }, [&delivered] { delivered = true; });
    }
    QCoreApplication::processEvents();
    QVERIFY(worked);
    QVERIFY(!delivered);
}

void CommonUiTest::jobProgressCoalescesAFloodIntoOneUpdate()
{
    QLabel message;
    QProgressBar bar;
    StatusReporter reporter(&message, &bar);
    QCOMPARE(StatusReporter::progressText(u"正在读取销售数据"_qs, 3, 10), u"正在读取销售数据（3/10）"_qs);

    int updates = 0;
    connect(&bar, &QProgressBar::valueChanged, this, [&updates] { ++updates; });

    JobProgress progress(&reporter);
    progress.setText(u"正在读取销售数据"_qs);
    // The UI thread processes no events while the worker reports, as when it is busy painting.
    std::thread worker([progress]() mutable {
        for (int i = 1; i <= 10000; ++i)
            progress.report(i, 10000);
    });
    worker.join();
    QCoreApplication::processEvents();
    QCOMPARE(updates, 1);
    QCOMPARE(message.text(), u"正在读取销售数据（10000/10000）"_qs);
    QCOMPARE(bar.maximum(), 10000);
    QCOMPARE(bar.value(), 10000);

    progress.showMessage(u"读取完毕！"_qs);
    QCOMPARE(message.text(), u"正在读取销售数据（10000/10000）"_qs); // applied on the UI thread's turn
    QCoreApplication::processEvents();
    QCOMPARE(message.text(), u"读取完毕！"_qs);
}

void CommonUiTest::scriptedPrompterAnswersInOrderAndNotesSurprises()
{
    ScriptedPrompter prompter;
    prompter.answerInput(u"甲"_qs);
    prompter.cancelInput();
    prompter.answerQuestion(true);
    QStringList seenDuringPrompt;
    prompter.onPrompt = [&](const PromptCall &call) { seenDuringPrompt << call.text; };

    Prompter &asked = prompter;
    QCOMPARE(asked.maskedInput(u"请输入"_qs, u"请输入密码"_qs), std::optional<QString>(u"甲"_qs));
    QCOMPARE(asked.input(u"请输入"_qs, u"再来"_qs), std::optional<QString>());
    asked.message(u"提示"_qs, u"完毕！"_qs, MessageIcon::Warning);
    QVERIFY(asked.question(u"警告"_qs, u"确定？"_qs));
    QVERIFY(prompter.problems().isEmpty());
    QCOMPARE(prompter.transcript(), (QStringList{u"请输入|请输入密码"_qs, u"请输入|再来"_qs, u"提示|完毕！"_qs,
                                                 u"警告|确定？"_qs}));
    QCOMPARE(prompter.calls()[0].echo, InputEcho::Masked);
    QCOMPARE(prompter.calls()[2].icon, MessageIcon::Warning);
    QCOMPARE(prompter.messageTexts(), QStringList{u"完毕！"_qs});
    QCOMPARE(seenDuringPrompt.size(), 4);

    // Unscripted prompts are cancelled and reported.
    prompter.answerFolder(u"/tmp"_qs);
    QVERIFY(!asked.question(u"提示"_qs, u"没有准备的问题"_qs));
    QCOMPARE(prompter.problems().size(), 1);
    QCOMPARE(asked.folder(u"选择"_qs, {}), std::optional<QString>(u"/tmp"_qs));
    QVERIFY(!asked.colour(u"颜色"_qs, Qt::red));
    QCOMPARE(prompter.problems().size(), 2);
    QCOMPARE(prompter.unusedAnswers(), 0);
}

void CommonUiTest::fadesEndAtTheirOpacityAndProcessEvents()
{
    QWidget window;
    fadeWindowOut(&window, 0);
    QCOMPARE(window.windowOpacity(), 0.0);
    fadeWindowIn(&window, 0);
    QCOMPARE(window.windowOpacity(), 1.0);

    bool ranDuringFade = false;
    QTimer::singleShot(0, this, [&ranDuringFade] { ranDuringFade = true; });
    fadeWindowOut(&window, 1);
    QVERIFY(ranDuringFade);
    QCOMPARE(window.windowOpacity(), 0.0);
}

QTEST_MAIN(CommonUiTest)
#include "common_ui_test.moc"
