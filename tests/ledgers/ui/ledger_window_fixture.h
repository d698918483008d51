#pragma once

#include "common/store/session_state.h"
#include "common/ui/testing/scripted_prompter.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_lists.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/ledgers.h"
#include "ledgers/ui/ledgers_installer.h"
#include "shell/ui/main_window.h"
#include "tests/ledgers/ledger_test_account.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// The real main window over a LedgerTestAccount, for the widget tests of the ledgers. A test
// fills the account in its own fill() (or before create()), then opens the window: the window
// takes the account over, so from then on its tables are reached through table().
//
// Prompts go to `prompter`; waits are instant and key derivation the cheapest.
struct LedgerWindowFixture {
    enum class Shown { No, Active };

    LedgerTestAccount data;
    SessionState session;
    ScriptedPrompter prompter;
    QTemporaryDir root;
    ShellServices services{Paths(root.path()), session, prompter, UiTiming::instant(), KdfCost::minimal(),
                           [](int) {}, [](const QUrl &) {}, {}};
    std::unique_ptr<MainWindow> window;
    Ledgers *ledgers = nullptr; // owned by the window; null unless create() installed the ledgers

    LedgerWindowFixture() = default;
    LedgerWindowFixture(const LedgerWindowFixture &) = delete;
    LedgerWindowFixture &operator=(const LedgerWindowFixture &) = delete;
    virtual ~LedgerWindowFixture() = default;

    // The test's records, appended to `data` before the window opens; false when one failed.
    virtual bool fill() { return true; }

    // Fills the account and builds the window over it with every ledger feature installed (or
    // with `installers` alone), not yet prepared.
    bool create()
    {
        return create({[this](MainWindow &w, MainWindowHooks &h) { ledgers = installLedgers(w, h); }});
    }
    bool create(const std::vector<MainWindowInstaller> &installers)
    {
        if (!data.isReady() || !fill())
            return false;
        session.currentAccountFolder = data.folder();
        window = std::make_unique<MainWindow>(services, data.takeAccount(), installers);
        return true;
    }

    // Builds the window with the ledgers and runs its first load to the end. Shown::Active shows
    // it as well and waits until it is active, so that keys reach the focused control.
    bool open(Shown shown = Shown::No)
    {
        if (!create())
            return false;
        window->prepareMainWindow();
        if (shown == Shown::No)
            return settle();
        window->show();
        return settle() && QTest::qWaitForWindowActive(window.get());
    }

    bool showActive()
    {
        window->show();
        return QTest::qWaitForWindowActive(window.get());
    }

    bool settle() { return window->jobs().waitForIdle(10000); }

    template <typename T>
    T *find(const QString &name) const { return window->findChild<T *>(name); }
    QString label(const QString &name) const { return find<QLabel>(name)->text(); }
    RecordTable &table(TableId id) { return window->account()->table(id); }

    DirectoryPage &customers() const { return ledgers->directories->customers(); }
    DirectoryPage &suppliers() const { return ledgers->directories->suppliers(); }
    DetailListPage &sales() const { return ledgers->detailLists->sales(); }
    DetailListPage &purchases() const { return ledgers->detailLists->purchase(); }
};
