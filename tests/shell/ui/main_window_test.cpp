/*
 * Qt Test suite for the main window. Each test gets a fresh ShellHarness, logs in through it, and
 * then drives the window with toolbar buttons, hotkeys, close requests, drag-and-drop and
 * status-bar clicks. It checks the resulting widget state against what the harness records: hook
 * names called, exit codes, prompter transcript, opened URLs and the session's last toolbar
 * button. Tests that need extra widgets or hook overrides push an extraFeatures callback before
 * loggedIn(), so the additions exist when the window lays itself out. Busy-lock holds are scoped
 * guards, so releasing or leaving the scope is what re-enables the window.
 */
#include "shell_harness.h"

#include "common/store/ini_file.h"
#include "shell/ui/main_status_bar.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>

#include <atomic>

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // init and cleanup run around every test function, so hook calls, prompts and exit codes never
    // carry over from one test to the next.
    void init() { h = std::make_unique<ShellHarness>(); }
    void cleanup() { h.reset(); }

    void frameHasItsNamedControls();
    void toolbarButtonsSwitchPagesAsTheirRowsSay();
    void toolbarFollowUpsDependOnThePageState();
    void toolbarRefusesWorkWhileBusy();
    void quitButtonClosesTablesBacksUpAndEnds();
    void exitWaitsForTheRunningJobBeforeClosingTables_data();
    void exitWaitsForTheRunningJobBeforeClosingTables();
    void hotkeysActOnlyOnTheLedgerPagesWhenIdle();
    void closeIsRefusedWhileBusy();
    void closeWithoutAutoBackup();
    void backupSettingsAreCheckedAtTheFirstLoad();
    void droppedArchivesAreChecked();
    void installedControlsArePlacedByName();
    void statusBarOpensTheMakersPage();

private:
    void dropFiles(QWidget *target, const QList<QUrl> &urls);
    void activate(MainWindow *main);

    // Owned harness, replaced for each test; tests reach the window, session and recorders through
    // it.
    std::unique_ptr<ShellHarness> h;
};

// Key clicks are delivered only to an active window, so the hotkey test calls this before pressing
// F3 or F4.
void MainWindowTest::activate(MainWindow *main)
{
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
}

void MainWindowTest::frameHasItsNamedControls()
{
    MainWindow *main = h->loggedIn();
    auto *toolbar = main->findChild<QToolBar *>(QStringLiteral("工具条_主操作栏"));
    QVERIFY(toolbar);
    // All twelve toolbar entries must be checkable and carry an icon, because page switching
    // relies on exactly one staying pressed.
    QCOMPARE(toolbar->actions().size(), 12);
    for (QAction *button : toolbar->actions()) {
        QVERIFY(button->isCheckable());
        QVERIFY(!button->icon().isNull());
    }
    QCOMPARE(toolbar->actions()[7]->text(), QStringLiteral("销量排行"));

    auto *tab = main->findChild<QTabWidget *>(QStringLiteral("选择夹_程序目录"));
    QVERIFY(tab);
    QCOMPARE(tab->count(), 10);
    QCOMPARE(tab->tabText(8), QStringLiteral("鞋底排行榜"));
    // The tab bar is hidden, so the toolbar is the only way to change pages.
    QVERIFY(!tab->tabBar()->isVisible());
    QCOMPARE(tab->geometry(), QRect(8, 44, 1328, 658));

    QVERIFY(main->findChild<MainStatusBar *>(QStringLiteral("状态条_提示")));
    auto *progress = main->findChild<QProgressBar *>(QStringLiteral("进度条_通用进度"));
    QVERIFY(progress);
    QCOMPARE(progress->geometry(), QRect(837, 748, 507, 18));
    QVERIFY(main->findChild<QLabel *>(QStringLiteral("标签_全局热键")));
    QVERIFY(main->findChild<QObject *>(QStringLiteral("拖放对象_读取信息")));
    QVERIFY(main->findChild<QGroupBox *>(QStringLiteral("分组框_程序设置_读取信息"))->acceptDrops());
    QCOMPARE(main->statusBar()->part(MainStatusBar::MessagePart)->width(), 480);

    // The status reporter writes part 3 and the shared bar.
    main->status().showProgress(QStringLiteral("正在读取"), 2, 8);
    QCOMPARE(main->statusBar()->partText(3), QStringLiteral("正在读取（2/8）"));
    QCOMPARE(progress->maximum(), 8);
    QCOMPARE(progress->value(), 2);
}

void MainWindowTest::toolbarButtonsSwitchPagesAsTheirRowsSay()
{
    MainWindow *main = h->loggedIn();
    h->hookCalls.clear();
    // Collects the indices of pressed buttons among all twelve; after any page switch the list
    // should hold only one.
    const auto checkedButtons = [main] {
        QList<int> checked;
        for (int i = 0; i < 12; ++i) {
            if (main->toolbarButton(i)->isChecked())
                checked << i;
        }
        return checked;
    };

    // Button and page indices differ: button 7 shows page 8, button 10 shows page 9, while buttons
    // 0 and 1 map to pages 0 and 1.
    main->toolbarButton(7)->trigger();
    QCOMPARE(main->mainTab()->currentIndex(), 8);
    QCOMPARE(checkedButtons(), QList<int>{7});
    // Leaving for the ranking page closes both the purchase and the sales panels before showing
    // the page.
    QCOMPARE(h->hookCalls, (QStringList{u"closePurchasePagePanels"_qs, u"closeSalesPagePanels"_qs, u"showSalesRankingPage"_qs}));
    QCOMPARE(h->session.lastToolbarButton, 7);

    // 公司名片 changes nothing on screen but is remembered.
    h->hookCalls.clear();
    main->toolbarButton(9)->trigger();
    QCOMPARE(main->mainTab()->currentIndex(), 8);
    QCOMPARE(checkedButtons(), QList<int>{7});
    QVERIFY(h->hookCalls.isEmpty());
    QCOMPARE(h->session.lastToolbarButton, 9);

    // 系统工具 shows the unlock page without locking: the tables stay open.
    main->toolbarButton(10)->trigger();
    QCOMPARE(main->mainTab()->currentIndex(), 9);
    QCOMPARE(checkedButtons(), QList<int>{10});
    // The system-tools page leaves the account open and the window at its 1360 by 768 size.
    QVERIFY(main->account());
    QCOMPARE(main->size(), QSize(1360, 768));

    // Clicking the pressed button keeps it pressed.
    h->hookCalls.clear();
    // A checkable button would normally toggle off on a second trigger; the window keeps it
    // pressed, and the panel-closing hook still runs on every trigger.
    main->toolbarButton(1)->trigger();
    main->toolbarButton(1)->trigger();
    QCOMPARE(main->mainTab()->currentIndex(), 1);
    QCOMPARE(checkedButtons(), QList<int>{1});
    QCOMPARE(h->hookCalls, (QStringList{u"closePurchasePagePanels"_qs, u"closePurchasePagePanels"_qs}));

    h->hookCalls.clear();
    main->toolbarButton(0)->trigger();
    QCOMPARE(main->mainTab()->currentIndex(), 0);
    // Going to page 0 closes only the sales panels, unlike button 1, which closed the purchase
    // panels.
    QCOMPARE(h->hookCalls, QStringList{u"closeSalesPagePanels"_qs});

    // Locking is not remembered as the page to come back to.
    h->hookCalls.clear();
    main->toolbarButton(8)->trigger();
    QCOMPARE(checkedButtons(), QList<int>{8});
    QCOMPARE(h->hookCalls, (QStringList{u"closePurchasePagePanels"_qs, u"closeSalesPagePanels"_qs, u"lockProgram"_qs}));
    // After locking, lastToolbarButton still holds 0 from the earlier trigger of button 0, not 8.
    QCOMPARE(h->session.lastToolbarButton, 0);
}

void MainWindowTest::toolbarFollowUpsDependOnThePageState()
{
    QLabel *usage = nullptr;
    QComboBox *years = nullptr;
    h->extraFeatures.push_back([&](MainWindow &window, MainWindowHooks &hooks) {
        // The label starts with the "正在计算" text, which is the state in which visiting the settings
        // page asks for the backup usage.
        usage = new QLabel(QStringLiteral("当前文件夹共占磁盘：正在计算..."), window.page(MainPage::Settings));
        usage->setObjectName(QStringLiteral("标签_数据备份说明3"));
        years = new QComboBox(window.page(MainPage::Statistics));
        years->setObjectName(QStringLiteral("组合框_数据统计_金额统计_年份"));
        // The statistics follow-up runs with the toolbar disabled and the main tab free.
        hooks.fillStatisticsYears = [&window, years = years] {
            QVERIFY(!window.toolbar()->isEnabled());
            QVERIFY(window.mainTab()->isEnabled());
            years->addItem(QStringLiteral("2016"));
        };
    });
    MainWindow *main = h->loggedIn();
    h->hookCalls.clear();

    main->handleToolbarButton(5);
    QCOMPARE(main->mainTab()->currentIndex(), 5);
    main->handleToolbarButton(6);
    QCOMPARE(main->mainTab()->currentIndex(), 6);
    QVERIFY(main->toolbar()->isEnabled());
    QCOMPARE(years->count(), 1);
    // Once computed and once filled, neither runs again.
    usage->setText(QStringLiteral("当前文件夹共占磁盘：0.00MB"));
    main->handleToolbarButton(5);
    main->handleToolbarButton(6);
    QCOMPARE(h->hookCalls.filter(QStringLiteral("showAutoBackupUsage")).size(), 1);
    QCOMPARE(h->hookCalls.filter(QStringLiteral("fillStatisticsYears")).size(), 1);
}

void MainWindowTest::toolbarRefusesWorkWhileBusy()
{
    MainWindow *main = h->loggedIn();
    h->hookCalls.clear();
    // The hold guard disables both the toolbar and the main tab until it is released.
    auto busy = main->busyLock().hold();
    QVERIFY(!main->toolbar()->isEnabled());
    QVERIFY(!main->mainTab()->isEnabled());
    // The refused buttons include lock (8), system tools (10) and quit (11): none records a hook
    // or an exit code, and the account stays open.
    for (const int button : {1, 7, 8, 10, 11})
        main->handleToolbarButton(button);
    QCOMPARE(main->mainTab()->currentIndex(), 0);
    QVERIFY(h->hookCalls.isEmpty());
    QVERIFY(h->exitCodes.isEmpty());
    QVERIFY(main->account());
    busy.release();
    QVERIFY(main->toolbar()->isEnabled());
    QVERIFY(main->mainTab()->isEnabled());
}

void MainWindowTest::quitButtonClosesTablesBacksUpAndEnds()
{
    // The backup zips the account folder: the tables must be closed by then.
    bool tablesOpenAtBackup = true;
    h->extraFeatures.push_back([&tablesOpenAtBackup](MainWindow &window, MainWindowHooks &hooks) {
        // The override records whether the account is still open when the backup runs; the test
        // expects it closed, because the backup zips the folder.
        hooks.runAutoBackup = [&tablesOpenAtBackup, &window] { tablesOpenAtBackup = window.account() != nullptr; };
    });
    MainWindow *main = h->loggedIn();
    h->hookCalls.clear();
    main->toolbarButton(11)->trigger();
    QVERIFY(!main->account());
    QCOMPARE(h->hookCalls, QStringList{u"runAutoBackup"_qs});
    QVERIFY(!tablesOpenAtBackup);
    QCOMPARE(h->exitCodes, QList<int>{0});
}

void MainWindowTest::exitWaitsForTheRunningJobBeforeClosingTables_data()
{
    // Runs the exit test twice, once through toolbar button 11 and once through the window close
    // box.
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("toolbar exit") << false;
    QTest::newRow("close box") << true;
}

void MainWindowTest::exitWaitsForTheRunningJobBeforeClosingTables()
{
    QFETCH(bool, closeBox);
    MainWindow *main = h->loggedIn();
    QVERIFY(main);
    // Auto backup is turned off so the exit path has no backup step in between.
    main->findChild<QRadioButton *>(QStringLiteral("单选框_关闭自动备份"))->setChecked(true);

    // A job without the busy lock (as the purchase-order confirmation runs) is in the middle of
    // its table work when the user leaves; it goes on once the exit has begun stopping jobs.
    QSemaphore started;
    QSemaphore go;
    std::atomic<bool> jobRunning{true};
    bool runningWhenTablesClosed = false;
    // The job is released only when the runner announces shutdown; if exit never emitted
    // shuttingDown, the job would stay blocked on go.
    connect(&main->jobs(), &JobRunner::shuttingDown, main, [&go] { go.release(); });
    // Captures whether the job was still running when the tables began closing; the test expects
    // false, so exit must wait for the job.
    connect(main, &MainWindow::tablesClosing, main,
            [&] { runningWhenTablesClosed = jobRunning.load(); });
    // The table pointer is taken while the account is open; the job reads it after shutdown has
    // begun, and it must still report 0 rows.
    RecordTable *table = &main->account()->table(TableId::SalesDetail);
    std::atomic<int> countSeen{-1};
    main->jobs().run([&, table](JobContext &) {
        started.release();
        go.acquire();
        countSeen = table->count();
        jobRunning = false;
    });
    // Waits until the job is inside its body, so the exit request arrives mid-job.
    started.acquire();

    if (closeBox)
        QVERIFY(main->close());
    else
        main->toolbarButton(11)->trigger();
    QVERIFY(!runningWhenTablesClosed);
    QCOMPARE(countSeen.load(), 0);
    QVERIFY(!main->account());
    QCOMPARE(h->exitCodes, QList<int>{0});
}

void MainWindowTest::hotkeysActOnlyOnTheLedgerPagesWhenIdle()
{
    MainWindow *main = h->loggedIn();
    activate(main);
    h->hookCalls.clear();

    main->handleToolbarButton(0);
    QTest::keyClick(main, Qt::Key_F3);
    QTest::keyClick(main, Qt::Key_F4);
    main->handleToolbarButton(1);
    QTest::keyClick(main, Qt::Key_F3);
    QTest::keyClick(main, Qt::Key_F4);
    // Settings, statistics, ranking and system-tools pages ignore both hotkeys.
    for (const int button : {5, 4, 7, 10}) {
        main->handleToolbarButton(button);
        QTest::keyClick(main, Qt::Key_F4);
        QTest::keyClick(main, Qt::Key_F3);
    }
    main->handleToolbarButton(1);
    {
        auto busy = main->busyLock().hold();
        QTest::keyClick(main, Qt::Key_F4);
        QTest::keyClick(main, Qt::Key_F3);
    }
    // Filtering on "open" drops the close* hooks from page switches. The expected result is F3
    // then F4 acting on page 0, then on page 1, and nothing while busy.
    QCOMPARE(h->hookCalls.filter(QStringLiteral("open")),
             (QStringList{u"openAddSupplierPanel"_qs, u"openPurchaseOrderPanel"_qs, u"openAddCustomerPanel"_qs,
                          u"openSalesOrderPanel"_qs}));
}

void MainWindowTest::closeIsRefusedWhileBusy()
{
    MainWindow *main = h->loggedIn();
    h->hookCalls.clear();
    h->prompter.clearCalls();
    {
        // Even a lock scoped to the main tab alone makes close() return false, prompt the user and
        // keep the window and account.
        auto busy = main->busyLock().hold(BusyScope::MainTabOnly);
        QVERIFY(!main->close());
        QCOMPARE(h->prompter.transcript(), QStringList{u"提示|还有未处理完成的数据！请稍等..."_qs});
        QVERIFY(main->isVisible());
        QVERIFY(main->account());
        QVERIFY(h->exitCodes.isEmpty());
    }
    // Once the guard is gone, the close runs the default auto backup and exits with code 0.
    QVERIFY(main->close());
    QVERIFY(!main->account());
    QCOMPARE(h->hookCalls, QStringList{u"runAutoBackup"_qs});
    QCOMPARE(h->exitCodes, QList<int>{0});
}

void MainWindowTest::closeWithoutAutoBackup()
{
    MainWindow *main = h->loggedIn();
    main->findChild<QRadioButton *>(QStringLiteral("单选框_关闭自动备份"))->setChecked(true);
    h->hookCalls.clear();
    QVERIFY(main->close());
    // With auto backup off, closing calls no hook at all.
    QVERIFY(h->hookCalls.isEmpty());
    QCOMPARE(h->exitCodes, QList<int>{0});
}

void MainWindowTest::backupSettingsAreCheckedAtTheFirstLoad()
{
    h->createAccount(QStringLiteral("张三"), QStringLiteral("pw"));
    IniFile ini(Paths::settingsPath(h->accountFolder(QStringLiteral("张三"))));
    // The settings file is written before the first login, so the window's initial load is what
    // reads and checks it.
    QVERIFY(ini.setValue(u"数据备份", u"自动备份", QStringLiteral("假")));
    QVERIFY(ini.setValue(u"数据备份", u"提醒数值", QStringLiteral("3000")));
    h->showLogin();
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("pw"));
    MainWindow *main = h->mainWindow();
    QVERIFY(main);
    QVERIFY(main->findChild<QRadioButton *>(QStringLiteral("单选框_关闭自动备份"))->isChecked());
    QVERIFY(!main->findChild<QRadioButton *>(QStringLiteral("单选框_打开自动备份"))->isChecked());
    // The stored remind value of 3000 comes back as 500, both in the edit box and written back to
    // the file.
    QCOMPARE(main->findChild<QLineEdit *>(QStringLiteral("编辑框_自动备份磁盘清理提醒"))->text(), QStringLiteral("500"));
    QCOMPARE(ini.value(u"数据备份", u"提醒数值"), QStringLiteral("500"));
}

void MainWindowTest::dropFiles(QWidget *target, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    // Drag-enter must be accepted, or the widget never receives the drop that follows.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // Lets posted events run, so prompts and signals caused by the drop are in place before the
    // caller checks them.
    QCoreApplication::processEvents();
}

void MainWindowTest::droppedArchivesAreChecked()
{
    MainWindow *main = h->loggedIn();
    auto *group = main->findChild<QGroupBox *>(QStringLiteral("分组框_程序设置_读取信息"));
    QSignalSpy dropped(main, &MainWindow::backupArchiveDropped);
    const QString folder = h->root.path();

    // Two files in one drop get the multi-file prompt. The local 备份.ZIP and the remote URL each
    // get the not-an-archive prompt, and none emits the signal.
    dropFiles(group, {QUrl::fromLocalFile(folder + u"/a.zip"_qs), QUrl::fromLocalFile(folder + u"/b.zip"_qs)});
    dropFiles(group, {QUrl::fromLocalFile(folder + u"/备份.ZIP"_qs)});
    dropFiles(group, {QUrl(u"https://example.com/备份.zip"_qs)});
    QCOMPARE(h->prompter.transcript(), (QStringList{u"提示|不能识别非单文件的文件数组！"_qs, u"抱歉|文件不是程序生成的压缩包！"_qs,
                                                    u"抱歉|文件不是程序生成的压缩包！"_qs}));
    QCOMPARE(dropped.count(), 0);

    // The date-named local zip is accepted: the signal carries its full path and no fourth prompt
    // appears.
    dropFiles(group, {QUrl::fromLocalFile(folder + u"/2016年8月3日.zip"_qs)});
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.front().front().toString(), folder + u"/2016年8月3日.zip"_qs);
    QCOMPARE(h->prompter.calls().size(), std::size_t(3));
}

void MainWindowTest::installedControlsArePlacedByName()
{
    QWidget *salesList = nullptr;
    QWidget *unlockPanel = nullptr;
    h->extraFeatures.push_back([&](MainWindow &window, MainWindowHooks &) {
        auto *group = new QGroupBox(window.page(MainPage::Sales));
        group->setObjectName(QStringLiteral("分组框_销售管理"));
        salesList = new QWidget(group);
        salesList->setObjectName(QStringLiteral("超级列表框_销售管理"));
        unlockPanel = new QWidget(window.page(MainPage::Unlock));
        unlockPanel->setObjectName(QStringLiteral("外形框_解锁程序"));
        unlockPanel->resize(360, 176);
    });
    MainWindow *main = h->loggedIn();
    // The callback creates the list and its group without any geometry; the login layout positions
    // both by their object names.
    QCOMPARE(salesList->geometry(), QRect(16, 20, 904, 506));
    QCOMPARE(salesList->parentWidget()->geometry(), QRect(392, 8, 936, 642));

    main->resize(400, 300);
    // Worked example: the tab keeps 8 left, 44 top, 24 right and 66 bottom margins, so at 1360 by
    // 768 it is 1328 by 658, and at 400 by 300 it is 368 by 190.
    QCOMPARE(main->mainTab()->geometry(), QRect(8, 44, 368, 190));
    QCOMPARE(unlockPanel->geometry(), QRect(4, 7, 360, 176));
    // The sales list shrinks to width 0 rather than a negative width at this size.
    QCOMPARE(salesList->width(), 0);
}

void MainWindowTest::statusBarOpensTheMakersPage()
{
    MainWindow *main = h->loggedIn();
    // A right click on the status bar opens nothing; only the left click opens the page, once.
    QTest::mouseClick(main->statusBar(), Qt::RightButton, {}, QPoint(100, 10));
    QVERIFY(h->openedUrls.isEmpty());
    QTest::mouseClick(main->statusBar(), Qt::LeftButton, {}, QPoint(100, 10));
    QCOMPARE(h->openedUrls, QList<QUrl>{QUrl(u"https://zelquor.example.com/"_qs)});
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
