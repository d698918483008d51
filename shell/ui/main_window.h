#pragma once

#include "common/store/account.h"
#include "common/ui/busy_lock.h"
#include "common/ui/job_runner.h"
#include "common/ui/status_reporter.h"
#include "shell/core/hotkey_actions.h"
#include "shell/core/main_pages.h"
#include "shell/ui/main_window_hooks.h"
#include "shell/ui/shell_services.h"

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class BackupDropTarget;
class MainStatusBar;
class QAction;
class QLabel;
class QProgressBar;
class QTabWidget;
class QToolBar;
class SettingsPageFrame;

// How LoadAccountData runs: the first load after login, or the load after a restore, which first
// opens the restored tables with the archive's password.
enum class AccountDataLoad { FirstLoad = 0, AfterRestore = 1 };

// The ledger's main window frame: the toolbar 工具条_主操作栏 that switches the ten pages of the
// main tab 选择夹_程序目录 (whose own tab bar is hidden), the status bar 状态条_提示 with the
// progress bar 进度条_通用进度, the keys F3 and F4, the drop target of the restore group box, and
// closing. It owns the account's open tables from login to exit.
//
// Features plug in through MainWindowInstaller: they build their controls on page(...), run
// their table work on jobs() under busyLock(), report through status(), and set the
// MainWindowHooks the frame calls. Controls named as in the layout rules are placed on every
// resize wherever they sit under the window.
//
// Thread rules: UI thread only.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    MainWindow(ShellServices &services, std::unique_ptr<Account> account,
               const std::vector<MainWindowInstaller> &installers = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // --- what features use ---
    QWidget *page(MainPage page) const;
    QTabWidget *mainTab() const { return m_mainTab; }
    QToolBar *toolbar() const { return m_toolbar; }
    QAction *toolbarButton(int index) const;
    MainStatusBar *statusBar() const { return m_statusBar; }
    QProgressBar *progressBar() const { return m_progressBar; }
    SettingsPageFrame &settingsPage() const { return *m_settingsPage; }
    BusyLock &busyLock() { return *m_busyLock; }
    StatusReporter &status() { return *m_status; }
    JobRunner &jobs() { return *m_jobs; }
    ShellServices &services() { return m_services; }
    const MainWindowHooks &hooks() const { return m_hooks; }

    // The open tables; nullptr while they are closed (locked, during a restore, at exit).
    Account *account() const { return m_account.get(); }
    void setAccount(std::unique_ptr<Account> account);
    // Closes the tables and releases the account lock. Jobs must not be using them: the exit
    // paths stop the job runner first.
    void closeAllTables();

    // --- the frame's routines ---
    // Starts the first load of the account's data (the window's "created" step; call once,
    // while the window is still hidden).
    void prepareMainWindow();
    // False when the restored tables would not open: the program is then being ended.
    bool loadAccountData(AccountDataLoad mode, const QString &restorePassword = QString());
    void handleToolbarButton(int index);
    void handleGlobalHotkey(Hotkey key);
    void openContactPage();
    void showAccountName(const QString &name);

    // The sales-list loader calls this at the end of every complete load.
    void noteCompleteSalesLoad();
    bool hasCompletedFirstSalesLoad() const { return m_firstSalesLoadDone; }

    // Places the controls for the present size (also done on every resize).
    void layOutMainWindow();

    // Asks the composition to show the login window again and destroy this window (after the
    // account was deleted).
    void returnToLogin();

signals:
    void firstSalesLoadFinished();
    void completeSalesLoadFinished();
    void backupArchiveDropped(const QString &path);
    // The tables are about to close; whoever holds one of them lets go now.
    void tablesClosing();
    void returnToLoginRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolbar();
    void buildMainTab();
    void buildStatusBar();
    void registerHotkeys();
    void onToolbarTriggered(int index, bool checkedByClick);
    void pressOnlyToolbarButton(int index);
    void closeBothPagePanels();
    void runToolbarFollowUp(int index);
    void quitProgram();
    // Waits for the job in progress, takes no more jobs, then closes the tables.
    void stopJobsAndCloseTables();
    void showBackupSettings();
    bool autoBackupChosen() const;
    static void call(const std::function<void()> &hook);

    ShellServices &m_services;
    std::unique_ptr<Account> m_account;
    MainWindowHooks m_hooks;

    QToolBar *m_toolbar = nullptr;
    std::array<QAction *, 12> m_toolbarButtons{};
    QTabWidget *m_mainTab = nullptr;
    MainStatusBar *m_statusBar = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_hotkeyLabel = nullptr;
    SettingsPageFrame *m_settingsPage = nullptr;
    BackupDropTarget *m_dropTarget = nullptr;

    BusyLock *m_busyLock = nullptr;
    StatusReporter *m_status = nullptr;
    JobRunner *m_jobs = nullptr;

    bool m_firstSalesLoadDone = false;
};
