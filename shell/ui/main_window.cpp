#include "shell/ui/main_window.h"

#include "common/store/account_settings.h"
#include "common/ui/progress_bar.h"
#include "common/ui/window_fade.h"
#include "shell/core/backup_settings_check.h"
#include "shell/core/lock_rules.h"
#include "shell/core/toolbar_actions.h"
#include "shell/ui/backup_drop_target.h"
#include "shell/ui/layout_applier.h"
#include "shell/ui/main_status_bar.h"
#include "shell/ui/settings_page_frame.h"
#include "shell/ui/toolbar_icons.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

namespace {

constexpr int DesignWidth = 1360;
constexpr int DesignHeight = 768;
constexpr int ToolbarHeight = 44; // down to the main tab, which starts at 44

// Compared with the usage label's text exactly, so it must match the text that label is given
// while its size is being computed.
const QString BackupUsagePending = QStringLiteral("当前文件夹共占磁盘：正在计算...");

} // namespace

MainWindow::MainWindow(ShellServices &services, std::unique_ptr<Account> account,
                       const std::vector<MainWindowInstaller> &installers, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_account(std::move(account))
{
    setWindowTitle(QStringLiteral("Zelquor进销存"));
    buildToolbar();
    buildMainTab();
    buildStatusBar();

    // Takes the toolbar and the main tab, and the reporter takes the message part and progress
    // bar, so the build steps above have to run first.
    m_busyLock = new BusyLock(m_toolbar, m_mainTab, this);
    m_status = new StatusReporter(m_statusBar->part(MainStatusBar::MessagePart), m_progressBar, this);
    // Jobs report through m_status, which must already exist.
    m_jobs = new JobRunner(m_status, this);

    registerHotkeys();
    // m_settingsPage is made in buildMainTab, so this comes after it.
    m_dropTarget = new BackupDropTarget(m_settingsPage->restoreGroup(), m_services.prompter);
    connect(m_dropTarget, &BackupDropTarget::archiveDropped, this, &MainWindow::backupArchiveDropped);

    // Every hook gets a callable first; installers then run in vector order, so a later installer
    // overwrites a hook an earlier one set, and empty installers are skipped.
    m_hooks = standInHooks(*this);
    for (const MainWindowInstaller &install : installers) {
        if (install)
            install(*this, m_hooks);
    }

    resize(DesignWidth, DesignHeight);
    // Places the controls once at the design size.
    layOutMainWindow();
}

MainWindow::~MainWindow()
{
    // closeAllTables returns at once when the tables are already closed, so after quitProgram or
    // closeEvent this only stops the job runner.
    stopJobsAndCloseTables();
}

void MainWindow::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("工具条_主操作栏"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (int i = 0; i < ToolbarButtonCount; ++i) {
        QAction *button = m_toolbar->addAction(toolbarIcon(i), toolbarButtonText(i));
        button->setCheckable(true);
        // The click's checked state is passed on so onToolbarTriggered can undo Qt's own toggle.
        connect(button, &QAction::triggered, this, [this, i](bool checked) { onToolbarTriggered(i, checked); });
        m_toolbarButtons[std::size_t(i)] = button;
    }
    m_toolbar->setGeometry(0, 0, DesignWidth, ToolbarHeight);
}

void MainWindow::buildMainTab()
{
    m_mainTab = new QTabWidget(this);
    m_mainTab->setObjectName(QStringLiteral("选择夹_程序目录"));
    // Tab indexes follow mainPageTitle's order; page() maps a MainPage to one of these indexes
    // through pageIndex.
    for (int i = 0; i < MainPageCount; ++i)
        m_mainTab->addTab(new QWidget, mainPageTitle(i));
    // Pages are chosen through the toolbar only.
    m_mainTab->tabBar()->hide();
    m_settingsPage = new SettingsPageFrame(page(MainPage::Settings));
}

void MainWindow::buildStatusBar()
{
    m_statusBar = new MainStatusBar(this);
    // A full-width strip along the bottom edge, from y = 768 - 22 = 746.
    m_statusBar->setGeometry(0, DesignHeight - MainStatusBar::Height, DesignWidth, MainStatusBar::Height);
    connect(m_statusBar, &MainStatusBar::pressed, this, &MainWindow::openContactPage);

    m_progressBar = new ProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("进度条_通用进度"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    // Stacks the progress bar above the status bar, which is an earlier sibling and would
    // otherwise cover it.
    m_progressBar->raise();
}

void MainWindow::registerHotkeys()
{
    // Receives nothing itself; it names the keys' owner as the rest of the program knows it.
    m_hotkeyLabel = new QLabel(this);
    m_hotkeyLabel->setObjectName(QStringLiteral("标签_全局热键"));
    m_hotkeyLabel->hide();
    const std::array<std::pair<Qt::Key, Hotkey>, 2> keys = {{{Qt::Key_F3, Hotkey::F3}, {Qt::Key_F4, Hotkey::F4}}};
    for (const auto &[key, hotkey] : keys) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        // Fires while any window of the program is active, including the login window;
        // handleGlobalHotkey drops the key while this window is hidden.
        shortcut->setContext(Qt::ApplicationShortcut);
        // The init-capture copies the structured binding, which a C++17 lambda cannot capture
        // directly.
        connect(shortcut, &QShortcut::activated, this, [this, hotkey = hotkey] { handleGlobalHotkey(hotkey); });
    }
}

QWidget *MainWindow::page(MainPage page) const
{
    return m_mainTab->widget(pageIndex(page));
}

QAction *MainWindow::toolbarButton(int index) const
{
    // Null for an index outside the twelve buttons.
    if (index < 0 || index >= ToolbarButtonCount)
        return nullptr;
    return m_toolbarButtons[std::size_t(index)];
}

void MainWindow::setAccount(std::unique_ptr<Account> account)
{
    m_account = std::move(account);
}

void MainWindow::closeAllTables()
{
    // With no account open there is nothing to announce, so repeated calls emit tablesClosing only
    // once.
    if (!m_account)
        return;
    // Emitted before close() so every holder of a table can let go first.
    emit tablesClosing();
    m_account->close();
    m_account.reset();
}

void MainWindow::call(const std::function<void()> &hook)
{
    if (hook)
        hook();
}

void MainWindow::prepareMainWindow()
{
    loadAccountData(AccountDataLoad::FirstLoad);
}

bool MainWindow::loadAccountData(AccountDataLoad mode, const QString &restorePassword)
{
    if (mode == AccountDataLoad::AfterRestore) {
        // The account stays this program's while its tables are replaced.
        std::unique_ptr<AccountLock> lock = m_account ? m_account->takeLock() : nullptr;
        closeAllTables();
        auto opened = Account::open(m_services.session.currentAccountFolder, restorePassword,
                                    RecordTable::Access::ReadWrite, ReopenOrder);
        // If the restored tables fail to open, the user is told and the program is ended; false
        // tells the caller nothing more should run.
        if (!opened.account) {
            m_services.prompter.message(QStringLiteral("提示"), QStringLiteral("打开数据库失败！"));
            m_services.exitProgram(0);
            return false;
        }
        m_account = std::move(opened.account);
        m_account->holdLock(std::move(lock));
    }

    // The purchase page, and its button the only one pressed. A restore starts on the settings
    // page, and its closing switch to the purchase page is refused while the lists load, so the
    // settings button would otherwise stay pressed beside this one.
    pressOnlyToolbarButton(int(ToolbarButton::PurchaseManagement));
    m_mainTab->setCurrentIndex(pageIndex(MainPage::Purchase));
    m_services.session.lastToolbarButton = int(ToolbarButton::PurchaseManagement);

    // Restored tables may hold as many records as the lists hold rows and still differ, so after
    // a restore every list loads again.
    const bool force = mode == AccountDataLoad::AfterRestore;
    if (m_hooks.loadSupplierDirectory)
        m_hooks.loadSupplierDirectory(force);
    if (m_hooks.loadPurchaseList)
        m_hooks.loadPurchaseList(force);
    if (m_hooks.loadCustomerDirectory)
        m_hooks.loadCustomerDirectory(force);
    // Unlike the other loaders, the sales list is always loaded with force set, whatever the mode.
    if (m_hooks.loadSalesList)
        m_hooks.loadSalesList(true);

    // Registered only after every load has started, in the order the hooks header gives.
    call(m_hooks.registerSalesListDragSelect);
    call(m_hooks.registerPurchaseListDragSelect);
    call(m_hooks.registerSupplierDirectoryDragScroll);
    call(m_hooks.registerCustomerDirectoryDragScroll);

    showBackupSettings();
    return true;
}

void MainWindow::showBackupSettings()
{
    AccountSettings settings(m_services.session.currentAccountFolder);
    const BackupSettingsShown shown = loadBackupSettings(settings);
    // Exactly one radio is checked, so autoBackupChosen reflects the loaded setting.
    if (shown.autoBackupOn)
        m_settingsPage->autoBackupOn()->setChecked(true);
    else
        m_settingsPage->autoBackupOff()->setChecked(true);
    m_settingsPage->reminderEdit()->setText(shown.reminderText);
    if (shown.reminderWriteFailed)
        m_status->showMessage(QStringLiteral("设置失败！无法写入程序配置.ini，提醒数值未保存。"));
}

bool MainWindow::autoBackupChosen() const
{
    return m_settingsPage->autoBackupOn()->isChecked();
}

void MainWindow::onToolbarTriggered(int index, bool checkedByClick)
{
    // A click toggles the button by itself; the pressed states are the action's to set.
    m_toolbarButtons[std::size_t(index)]->setChecked(!checkedByClick);
    handleToolbarButton(index);
}

void MainWindow::pressOnlyToolbarButton(int index)
{
    // An index outside 0 to ToolbarButtonCount - 1 leaves every button unpressed.
    for (int i = 0; i < ToolbarButtonCount; ++i)
        m_toolbarButtons[std::size_t(i)]->setChecked(i == index);
}

void MainWindow::closeBothPagePanels()
{
    call(m_hooks.closePurchasePagePanels);
    call(m_hooks.closeSalesPagePanels);
}

void MainWindow::handleToolbarButton(int index)
{
    // While busy the click is dropped; its toggle was already undone, so no button changes state.
    if (m_busyLock->isBusy())
        return;
    const ToolbarAction action = toolbarAction(index);
    if (action.remembered)
        m_services.session.lastToolbarButton = index;
    // The holder lives until this method returns, across the panel closing, page switch and
    // follow-up.
    BusyLock::Holder toolbarHold;
    if (action.holdsToolbar)
        toolbarHold = m_busyLock->hold(BusyScope::ToolbarOnly);

    // Panels are closed before the page changes; closesAfterPage below closes panels after it.
    if (action.closesBothPagePanels)
        closeBothPagePanels();
    if (action.pressesOnlyThisButton)
        pressOnlyToolbarButton(index);
    if (action.page)
        m_mainTab->setCurrentIndex(*action.page);

    switch (action.closesAfterPage) {
    case ToolbarAction::PanelClose::Purchase:
        call(m_hooks.closePurchasePagePanels);
        break;
    case ToolbarAction::PanelClose::Sales:
        call(m_hooks.closeSalesPagePanels);
        break;
    case ToolbarAction::PanelClose::None:
        break;
    }

    switch (action.followUp) {
    case ToolbarAction::FollowUp::None:
        break;
    case ToolbarAction::FollowUp::AutoBackupUsageIfUncomputed: {
        // findChild searches the whole widget tree by object name, so a label that a feature puts
        // on any page is found; the hook runs only while the text is still the pending one.
        const auto *usage = findChild<QLabel *>(QStringLiteral("标签_数据备份说明3"));
        if (usage && usage->text() == BackupUsagePending)
            call(m_hooks.showAutoBackupUsage);
        break;
    }
    case ToolbarAction::FollowUp::StatisticsYearsIfEmpty: {
        const auto *years = findChild<QComboBox *>(QStringLiteral("组合框_数据统计_金额统计_年份"));
        // A missing combo box counts as empty, so the hook still runs.
        if (!years || years->count() == 0)
            call(m_hooks.fillStatisticsYears);
        break;
    }
    case ToolbarAction::FollowUp::SalesRankingPage:
        call(m_hooks.showSalesRankingPage);
        break;
    case ToolbarAction::FollowUp::Lock:
        call(m_hooks.lockProgram);
        break;
    case ToolbarAction::FollowUp::Quit:
        quitProgram();
        break;
    }
}

void MainWindow::stopJobsAndCloseTables()
{
    // A job still running uses the tables: it finishes (and its delivery is dropped) first.
    m_jobs->shutDown();
    closeAllTables();
}

void MainWindow::quitProgram()
{
    // Tables are closed before the fade, so the automatic backup below runs with them closed.
    stopJobsAndCloseTables();
    // Opacity is reset to full only when a fade step is configured.
    if (m_services.timing.exitFadeOutStepUs > 0)
        setWindowOpacity(1.0);
    fadeWindowOut(this, m_services.timing.exitFadeOutStepUs);
    // Lets pending events be handled before the backup and the exit.
    QCoreApplication::processEvents();
    if (autoBackupChosen())
        call(m_hooks.runAutoBackup);
    m_services.exitProgram(0);
}

void MainWindow::handleGlobalHotkey(Hotkey key)
{
    // The application-wide shortcut also fires while other windows are in front, such as the login
    // window.
    if (!isVisible())
        return;
    // The action depends on the key, the visible page and whether the busy lock is held; None
    // leaves the key unused.
    switch (hotkeyAction(key, m_mainTab->currentIndex(), m_busyLock->isBusy())) {
    case HotkeyAction::None:
        break;
    case HotkeyAction::OpenAddSupplierPanel:
        call(m_hooks.openAddSupplierPanel);
        break;
    case HotkeyAction::OpenPurchaseOrderPanel:
        call(m_hooks.openPurchaseOrderPanel);
        break;
    case HotkeyAction::OpenAddCustomerPanel:
        call(m_hooks.openAddCustomerPanel);
        break;
    case HotkeyAction::OpenSalesOrderPanel:
        call(m_hooks.openSalesOrderPanel);
        break;
    }
}

void MainWindow::openContactPage()
{
    // Opens the page only when an opener is set and the address is valid.
    if (m_services.openUrl && m_services.maker.webPage.isValid())
        m_services.openUrl(m_services.maker.webPage);
}

void MainWindow::showAccountName(const QString &name)
{
    m_statusBar->setPartText(MainStatusBar::AccountPart, name);
}

void MainWindow::noteCompleteSalesLoad()
{
    // Set on every complete load, while firstSalesLoadFinished fires only on this window's first
    // one.
    m_services.session.mainWindowLoaded = true;
    emit completeSalesLoadFinished();
    if (!m_firstSalesLoadDone) {
        m_firstSalesLoadDone = true;
        emit firstSalesLoadFinished();
    }
}

void MainWindow::layOutMainWindow()
{
    applyMainWindowLayout(this);
}

void MainWindow::returnToLogin()
{
    emit returnToLoginRequested();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A close while busy is refused with a message, and the window stays open.
    if (m_busyLock->isBusy()) {
        m_services.prompter.message(QStringLiteral("提示"), QStringLiteral("还有未处理完成的数据！请稍等..."));
        event->ignore();
        return;
    }
    // Same order as quitProgram without the fade: jobs stop, tables close, the backup may run, and
    // the program ends.
    stopJobsAndCloseTables();
    if (autoBackupChosen())
        call(m_hooks.runAutoBackup);
    event->accept();
    m_services.exitProgram(0);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Controls are placed again after the base class records the new size.
    layOutMainWindow();
}
