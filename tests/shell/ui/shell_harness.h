/*
 * Runs the shell on a temporary data root with a scripted prompter, instant UI timing and minimal
 * key derivation; exit codes and opened URLs go into lists instead of ending the process or
 * opening anything. showLogin creates the windows on first use, with the installers from
 * features(), and loggedIn creates an account, shows the login window and logs in. The login
 * widget accessors look up children of the login window by object name, so they need showLogin to
 * have run, since login() is null until then. hookCalls gathers, in order, the name of every
 * recorded hook call.
 */
#pragma once

#include "common/store/session_state.h"
#include "common/ui/testing/scripted_prompter.h"
#include "shell/core/account_setup.h"
#include "shell/ui/login_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/shell_windows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// One run of the shell on a temporary data root: scripted prompts, no fades or fixed waits, the
// cheapest key derivation, and a main-window feature that records every hook the frame calls.
class ShellHarness {
public:
    // Declared before services, which is built from its path; members initialise in declaration
    // order, so the order of these declarations matters.
    QTemporaryDir root;
    SessionState session;
    ScriptedPrompter prompter;
    QList<int> exitCodes;
    QList<QUrl> openedUrls;
    QStringList hookCalls;
    ShellServices services{Paths(root.path()),
                           session,
                           prompter,
                           UiTiming::instant(),
                           KdfCost::minimal(),
                           [this](int code) { exitCodes << code; },
                           [this](const QUrl &url) { openedUrls << url; },
                           {QUrl(QStringLiteral("https://zelquor.example.com/")), QStringLiteral("0")}};
    // Read only when the windows are first created, so installers must be added before showLogin
    // or loggedIn.
    std::vector<MainWindowInstaller> extraFeatures;
    std::unique_ptr<ShellWindows> windows;

    const Paths &paths() const { return services.paths; }

    // The optional is dereferenced without a check, so name must be one that accountFolder
    // accepts.
    QString accountFolder(const QString &name) const { return *services.paths.accountFolder(name); }

    void createAccount(const QString &name, const QString &password)
    {
        QVERIFY(initializeAccount(services.paths, accountFolder(name), password, KdfCost::minimal()).ok);
    }

    LoginWindow *showLogin()
    {
        // The windows are built once; later calls reuse them and only show the login window again.
        if (!windows)
            windows = std::make_unique<ShellWindows>(services, features());
        return windows->showLoginWindow();
    }

    LoginWindow *login() const { return windows ? windows->loginWindow() : nullptr; }
    MainWindow *mainWindow() const { return windows ? windows->mainWindow() : nullptr; }

    QComboBox *accountCombo() const
    {
        return login()->findChild<QComboBox *>(QStringLiteral("_启动窗口_登录选择夹_组合框_帐号"));
    }
    QLineEdit *passwordEdit() const
    {
        return login()->findChild<QLineEdit *>(QStringLiteral("_启动窗口_登录选择夹_编辑框_密码"));
    }
    QPushButton *loginButton() const
    {
        return login()->findChild<QPushButton *>(QStringLiteral("_启动窗口_登录选择夹_按钮_登录"));
    }
    QPushButton *quitButton() const
    {
        return login()->findChild<QPushButton *>(QStringLiteral("_启动窗口_登录选择夹_按钮_退出程序"));
    }

    // Types the name and password and clicks 登录.
    void typeAndLogIn(const QString &name, const QString &password)
    {
        accountCombo()->setEditText(name);
        passwordEdit()->setText(password);
        QTest::mouseClick(loginButton(), Qt::LeftButton);
    }

    // Logs in to a new account and returns the shown main window.
    MainWindow *loggedIn(const QString &name = QStringLiteral("张三"), const QString &password = QStringLiteral("pw"))
    {
        createAccount(name, password);
        showLogin();
        typeAndLogIn(name, password);
        // Runs pending deferred deletions before the main window is read, so objects the login
        // scheduled for deletion are gone by then.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return mainWindow();
    }

private:
    std::vector<MainWindowInstaller> features()
    {
        // Recorded last, so that the hooks the extra features set are recorded too.
        std::vector<MainWindowInstaller> all = extraFeatures;
        all.push_back([this](MainWindow &, MainWindowHooks &hooks) { recordHooks(hooks); });
        return all;
    }

    // Wraps each listed hook so that a call appends its name, with (force) added when the bool is
    // true, and then runs the previous hook if there was one; a hook left empty is still recorded.
    // For example, loadSalesList(true) records loadSalesList(force).
    void recordHooks(MainWindowHooks &hooks)
    {
        const auto recordForced = [this](std::function<void(bool)> &hook, const QString &name) {
            // The previous hook is copied into inner before the assignment replaces it; capturing
            // it by reference would make the wrapper call itself.
            hook = [this, name, inner = hook](bool force) {
                hookCalls << name + (force ? QStringLiteral("(force)") : QString());
                if (inner)
                    inner(force);
            };
        };
        const auto record = [this](std::function<void()> &hook, const QString &name) {
            hook = [this, name, inner = hook] {
                hookCalls << name;
                if (inner)
                    inner();
            };
        };
        recordForced(hooks.loadSupplierDirectory, QStringLiteral("loadSupplierDirectory"));
        recordForced(hooks.loadPurchaseList, QStringLiteral("loadPurchaseList"));
        recordForced(hooks.loadCustomerDirectory, QStringLiteral("loadCustomerDirectory"));
        recordForced(hooks.loadSalesList, QStringLiteral("loadSalesList"));
        record(hooks.registerSalesListDragSelect, QStringLiteral("registerSalesListDragSelect"));
        record(hooks.registerPurchaseListDragSelect, QStringLiteral("registerPurchaseListDragSelect"));
        record(hooks.registerSupplierDirectoryDragScroll, QStringLiteral("registerSupplierDirectoryDragScroll"));
        record(hooks.registerCustomerDirectoryDragScroll, QStringLiteral("registerCustomerDirectoryDragScroll"));
        record(hooks.closePurchasePagePanels, QStringLiteral("closePurchasePagePanels"));
        record(hooks.closeSalesPagePanels, QStringLiteral("closeSalesPagePanels"));
        record(hooks.openAddSupplierPanel, QStringLiteral("openAddSupplierPanel"));
        record(hooks.openPurchaseOrderPanel, QStringLiteral("openPurchaseOrderPanel"));
        record(hooks.openAddCustomerPanel, QStringLiteral("openAddCustomerPanel"));
        record(hooks.openSalesOrderPanel, QStringLiteral("openSalesOrderPanel"));
        record(hooks.fillStatisticsYears, QStringLiteral("fillStatisticsYears"));
        record(hooks.showSalesRankingPage, QStringLiteral("showSalesRankingPage"));
        record(hooks.showAutoBackupUsage, QStringLiteral("showAutoBackupUsage"));
        record(hooks.lockProgram, QStringLiteral("lockProgram"));
        record(hooks.runAutoBackup, QStringLiteral("runAutoBackup"));
    }
};
