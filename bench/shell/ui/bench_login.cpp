// The login from the Return in the password edit to the main window, with the program's own
// windows, features, fades and standard key-derivation cost, offscreen, on generated accounts of
// 10,000 and 1,000,000 sales records (tables protected with the standard KDF cost):
//   BM_Login   iteration time: from Return to the main window faded in. Counters, seconds from
//              Return: filled_s (the sales list holds every row, totalled, fitted and sorted),
//              shown_s (the main window is on screen, its lists filled), faded_in_s (the fade is
//              over); the fades: fade_out_s (from the filled list to the main window shown: the
//              login window's fade and the hand-over), fade_in_s (the main window's fade); and
//              the phases measured on their own, outside the login: derive_s (one table opened:
//              one key derivation), open_s (the six tables opened, their key derivations side by
//              side), window_s (the main window built, hidden, before its first load), load_s
//              (the sales list's load without widgets: read, totals, census, sort).
//
// The accounts are generated once into $ZELQUOR_BENCH_DATA (default: <temp>/zelquor-bench-login)
// and reused by later runs; delete the folder to generate them again.

#include "app/ledger_application.h"
#include "app/main_window_features.h"
#include "bench/support/bench_support.h"
#include "common/store/account.h"
#include "common/store/account_settings.h"
#include "common/store/paths.h"
#include "common/store/session_state.h"
#include "common/store/table_catalog.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/testing/scripted_prompter.h"
#include "ledgers/core/detail_list_load.h"
#include "shell/ui/login_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/shell_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
const QString Password = QStringLiteral("bench2024");
constexpr int Sizes[] = {10000, 1000000};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Paths benchPaths()
{
    return Paths(benchDataRoot(QStringLiteral("zelquor-bench-login")));
}

QString accountName(int sales)
{
    return QStringLiteral("login%1").arg(sales);
}

bool prepareAccounts()
{
    const Paths paths = benchPaths();
    for (const int sales : Sizes) {
        if (!ensureSalesDemoAccount(paths.dataRoot(), accountName(sales), Password, sales))
            return false;
        AccountSettings(paths.dataRoot() + accountName(sales) + u'/').setSortOrder(LedgerSide::Sales, ListSortOrder::Forward);
    }
    return true;
}

// The sales list of the main window, once it is there.
QTableView *salesList(MainWindow *window)
{
    return window ? window->findChild<QTableView *>(QStringLiteral("超级列表框_销售管理")) : nullptr;
}

struct LoginTimes {
    double filled = -1;
    double shown = -1;
    double fadedIn = -1;
};

// Logs in to the account as the user does: name and password typed, Return in the password edit.
// The phases are seen by a timer that looks every millisecond, from inside the login's own waits.
LoginTimes logIn(int sales, bool &ok)
{
    ok = false;
    SessionState session;
    ScriptedPrompter prompter;
    ShellServices services{benchPaths(), session, prompter, UiTiming{}, KdfCost::standard(), [](int) {}, {}, {}, loginEarlyWork};
    LoginTimes times;
    {
        ShellWindows windows(services, mainWindowFeatures());
        LoginWindow *login = windows.showLoginWindow();
        login->findChild<QComboBox *>(QStringLiteral("_启动窗口_登录选择夹_组合框_帐号"))->setEditText(accountName(sales));
        auto *password = login->findChild<QLineEdit *>(QStringLiteral("_启动窗口_登录选择夹_编辑框_密码"));
        password->setText(Password);
        QCoreApplication::processEvents();

        QPointer<MainWindow> shownWindow;
        QObject::connect(&windows, &ShellWindows::mainWindowShown, [&](MainWindow *window) { shownWindow = window; });
        Clock::time_point start;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            MainWindow *window = windows.mainWindow();
            const QTableView *list = salesList(window);
            if (times.filled < 0 && window && window->hasCompletedFirstSalesLoad() && list
                && list->model()->rowCount() == sales)
                times.filled = secondsSince(start);
            if (times.shown < 0 && window && window->isVisible())
                times.shown = secondsSince(start);
        });
        watch.start();
        start = Clock::now();
        QTest::keyClick(password, Qt::Key_Return);
        // The login runs inside the key press and returns once the main window has faded in.
        times.fadedIn = secondsSince(start);
        watch.stop();
        MainWindow *window = windows.mainWindow();
        const QTableView *list = salesList(window);
        ok = shownWindow && list && list->model()->rowCount() == sales && prompter.calls().empty();
        if (times.shown < 0 && ok)
            times.shown = times.fadedIn;
        delete window;
    }
    QCoreApplication::processEvents();
    return times;
}

void BM_Login(benchmark::State &state)
{
    const int sales = int(state.range(0));
    const Paths paths = benchPaths();
    const QString folder = paths.dataRoot() + accountName(sales) + u'/';

    // The phases on their own.
    auto start = Clock::now();
    const bool derived = Account::open(folder, Password, RecordTable::Access::ReadOnly, std::array{TableId::SalesDetail})
                             .account != nullptr;
    const double deriveSeconds = secondsSince(start);
    start = Clock::now();
    auto opened = Account::open(folder, Password);
    const double openSeconds = secondsSince(start);
    if (!opened.account || !derived) {
        state.SkipWithError("cannot open the account");
        return;
    }
    double windowSeconds = 0;
    double loadSeconds = 0;
    {
        SessionState session;
        session.currentAccountFolder = folder;
        ScriptedPrompter prompter;
        ShellServices services{paths, session, prompter, UiTiming{}, KdfCost::standard(), [](int) {}, {}, {}, loginEarlyWork};
        start = Clock::now();
        const DetailListLoadResult load = loadDetailList(opened.account->table(TableId::SalesDetail),
                                                         {LedgerSide::Sales, SalesLoadMode::Normal, ListSortOrder::Forward});
        loadSeconds = secondsSince(start);
        if (load.rows.rowCount() != sales) {
            state.SkipWithError("the load does not hold every record");
            return;
        }
        start = Clock::now();
        auto *window = new MainWindow(services, std::move(opened.account), mainWindowFeatures());
        windowSeconds = secondsSince(start);
        delete window;
    }

    double filled = 0;
    double shown = 0;
    double fadedIn = 0;
    for (auto _ : state) {
        bool ok = false;
        const LoginTimes times = logIn(sales, ok);
        if (!ok) {
            state.SkipWithError("the login did not show the filled list");
            return;
        }
        state.SetIterationTime(times.fadedIn);
        filled += times.filled;
        shown += times.shown;
        fadedIn += times.fadedIn;
    }
    const double n = double(state.iterations());
    state.counters["derive_s"] = deriveSeconds;
    state.counters["open_s"] = openSeconds;
    state.counters["window_s"] = windowSeconds;
    state.counters["load_s"] = loadSeconds;
    state.counters["filled_s"] = filled / n;
    state.counters["shown_s"] = shown / n;
    state.counters["faded_in_s"] = fadedIn / n;
    state.counters["fade_out_s"] = (shown - filled) / n;
    state.counters["fade_in_s"] = (fadedIn - shown) / n;
}

} // namespace

BENCHMARK(BM_Login)->Arg(10000)->Arg(1000000)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (!prepareAccounts()) {
        std::fprintf(stderr, "bench_login: cannot generate the benchmark accounts\n");
        return 1;
    }
    QApplication app(argc, argv);
    setUpLedgerApplication(app);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
