// The sales list on generated accounts of 200,000 and 1,000,000 sales records (tables protected
// with the standard KDF cost), offscreen:
//   BM_OpenAndShowSalesList  from opening the account's tables to a filled, totalled, fitted and
//                            sorted sales list on screen (the saved order is 正向), as the login
//                            does it: the list reads while the other tables derive their keys
//                            (open_s is the opening with that read);
//   BM_LoadSalesListCore     the same load without widgets: read (with the census and the
//                            date keys the readers gather), totals, sort, column facts; beside
//                            it sqlite_ms, SQLite (on one thread) stepping every row of the same
//                            rows ORDER BY 订单时间 and taking each column's text, and x_sqlite,
//                            the load over that (the SQLite rows are written on first use into
//                            the data folder, shared with bench_reports);
//   BM_ScanSalesTable        the engine alone reading every record (the floor of any load).
//   BM_ReloadSalesListMemory resident memory after the first load of the list and after five
//                            reloads in the same process (the freed lists must go back);
//   BM_LoginPeakMemory       a login (open the account, fill the sales list on screen) in a fresh
//                            process of its own: its peak resident memory and time (open_s: the
//                            opening with the list's read). Unlike the repeated loads above, which
//                            find memory the earlier ones freed, it pays every first touch.
//   BM_DeleteOneSalesRow     删除数据 on one selected row of a 400,000-record sales list, from the
//                            answered question to the list without the row and "删除成功！"
//                            (x_raw_read: over a plain read of the table file, raw_read_ms).
//   BM_FilterChainOnSalesList 高级筛选 twice on the loaded list, as the panel runs it: "not X" on
//                            every row, then "Y or Z" on the rows left (X, Y, Z item codes of the
//                            list, so that each filter removes rows), each timed from the
//                            panel's 筛选 to "高级搜索操作完成！" with the list repainted (not_s,
//                            or_s; the iteration time is their sum), with the processor time of
//                            all threads (not_cpu_s, or_cpu_s), which the machine's load hardly
//                            changes.
// Counters: peak_rss_mb is the process's peak resident size so far (getrusage ru_maxrss); the
// loads give raw_read_ms (one plain read of the table's file) and x_raw_read (their time as a
// multiple of it).
//
// The accounts are generated once into $ZELQUOR_BENCH_DATA (default: <temp>/zelquor-bench-ledgers)
// and reused by later runs; delete the folder to generate them again. Generation runs in a child
// process, so that its memory does not count in the peak.

#include "common/store/account.h"
#include "common/store/account_settings.h"
#include "common/store/session_state.h"
#include "common/ui/busy_lock.h"
#include "common/ui/job_runner.h"
#include "common/ui/lists/column_content.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/status_reporter.h"
#include "common/ui/testing/scripted_prompter.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/detail_list_texts.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_lists.h"
#include "ledgers/ui/list_filter_panels.h"
#include "bench/support/bench_support.h"
#include "bench/support/sqlite_mirror.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>

namespace {

using Clock = std::chrono::steady_clock;
const QString Password = QStringLiteral("bench2024");
constexpr int Sizes[] = {10000, 200000, 1000000};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QString dataRoot()
{
    return benchDataRoot(QStringLiteral("zelquor-bench-ledgers"));
}

QString accountName(int sales)
{
    return QStringLiteral("sales%1").arg(sales);
}

QString accountFolder(int sales)
{
    return dataRoot() + u'/' + accountName(sales) + u'/';
}

// Generates the missing accounts. False when one could not be made.
bool prepareAccounts()
{
    for (const int sales : Sizes) {
        if (!ensureSalesDemoAccount(dataRoot(), accountName(sales), Password, sales))
            return false;
    }
    for (const int sales : Sizes)
        AccountSettings(accountFolder(sales)).setSortOrder(LedgerSide::Sales, ListSortOrder::Forward);
    return true;
}

// The frame parts that the lists use, as the main window provides them.
struct Frame {
    QWidget window;
    QWidget *toolbar = new QWidget(&window);
    QTabWidget *mainTab = new QTabWidget(&window);
    QLabel *message = new QLabel(&window);
    QProgressBar *progress = new QProgressBar(&window);
    BusyLock busyLock{toolbar, mainTab};
    StatusReporter status{message, progress};
    JobRunner jobs{&status};
    SessionState session;
    ScriptedPrompter prompter;
    std::unique_ptr<Account> account;
    std::unique_ptr<DetailLists> lists;

    // `opened` may come later (set `account` before the first load).
    Frame(std::unique_ptr<Account> opened, const QString &folder) : account(std::move(opened))
    {
        for (int i = 0; i < 10; ++i)
            mainTab->addTab(new QWidget, QString::number(i));
        mainTab->setGeometry(8, 44, 1328, 658);
        mainTab->setCurrentIndex(1);
        session.currentAccountFolder = folder;
        DetailListsContext context;
        context.purchasePage = mainTab->widget(0);
        context.salesPage = mainTab->widget(1);
        context.settingsPage = mainTab->widget(5);
        context.busyLock = &busyLock;
        context.status = &status;
        context.jobs = &jobs;
        context.session = &session;
        context.prompter = &prompter;
        context.account = [this] { return account.get(); };
        lists = std::make_unique<DetailLists>(context);
        window.resize(1360, 768);
        window.show();
    }
};

// Beside a load: raw_read_ms, one plain read of the sales table's file (no decryption, no
// conversion), and x_raw_read, the load's mean time as a multiple of it.
void addRawReadCounters(benchmark::State &state, const QString &folder, double meanSeconds)
{
    const double raw = rawReadSeconds(folder + QStringLiteral("销售详细.edb"));
    state.counters["raw_read_ms"] = raw * 1e3;
    state.counters["x_raw_read"] = raw > 0 ? meanSeconds / raw : 0;
}

std::unique_ptr<Frame> openAndShow(const QString &folder, double *openSeconds = nullptr);

void BM_OpenAndShowSalesList(benchmark::State &state)
{
    const int sales = int(state.range(0));
    double openSeconds = 0;
    double totalSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        double opening = 0;
        const std::unique_ptr<Frame> frame = openAndShow(accountFolder(sales), &opening);
        if (!frame) {
            state.SkipWithError("cannot open the account");
            return;
        }
        state.SetIterationTime(secondsSince(start));
        totalSeconds += secondsSince(start);
        openSeconds += opening;
        if (frame->lists->sales().model()->rowCount() != sales)
            state.SkipWithError("the list does not hold every record");
    }
    state.counters["open_s"] = openSeconds / double(state.iterations());
    state.counters["peak_rss_mb"] = peakRssMb();
    addRawReadCounters(state, accountFolder(sales), totalSeconds / double(state.iterations()));
}

// The benchmark account's 销售详细 alone, read-only, as the loads below read it.
std::unique_ptr<Account> openSalesDetail(int sales)
{
    return Account::open(accountFolder(sales), Password, RecordTable::Access::ReadOnly, std::array{TableId::SalesDetail})
        .account;
}

void BM_LoadSalesListCore(benchmark::State &state)
{
    const int sales = int(state.range(0));
    const std::unique_ptr<Account> account = openSalesDetail(sales);
    if (!account) {
        state.SkipWithError("cannot open the account");
        return;
    }
    const RecordTable &table = account->table(TableId::SalesDetail);
    double readSeconds = 0;
    double sortSeconds = 0;
    double contentSeconds = 0;
    double totalSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Clock::time_point sortStart;
        DetailListLoadHooks hooks;
        hooks.sortStarted = [&sortStart] { sortStart = Clock::now(); };
        // As the list's load: the readers count the census, the content is measured from it.
        const QFont font = QGuiApplication::font();
        hooks.read.censusFoldDigits = censusFoldsDigits(font);
        DetailListLoadResult result = loadDetailList(table, {LedgerSide::Sales, SalesLoadMode::Normal, ListSortOrder::Forward}, hooks);
        const auto sorted = Clock::now();
        const ColumnContent content = result.census ? measureColumnContent(*result.census, font)
                                                    : measureColumnContent(result.rows, font);
        benchmark::DoNotOptimize(content);
        state.SetIterationTime(secondsSince(start));
        totalSeconds += secondsSince(start);
        readSeconds += std::chrono::duration<double>(sortStart - start).count();
        sortSeconds += std::chrono::duration<double>(sorted - sortStart).count();
        contentSeconds += secondsSince(sorted);
    }
    state.counters["read_s"] = readSeconds / double(state.iterations());
    state.counters["sort_s"] = sortSeconds / double(state.iterations());
    state.counters["columns_s"] = contentSeconds / double(state.iterations());
    state.counters["peak_rss_mb"] = peakRssMb();
    addRawReadCounters(state, accountFolder(sales), totalSeconds / double(state.iterations()));
    const auto mirror =
        SqliteMirror::openOrBuild(table, dataRoot() + u'/' + accountName(sales) + QStringLiteral("-销售详细.sqlite"));
    double sqliteSeconds = 0;
    for (benchmark::IterationCount i = 0; mirror && i < state.iterations(); ++i) {
        const auto start = Clock::now();
        if (mirror->readAllByDate() < 0)
            state.SkipWithError("the SQLite read failed");
        sqliteSeconds += secondsSince(start);
    }
    if (mirror)
        addSqliteCounters(state, totalSeconds / double(state.iterations()), sqliteSeconds / double(state.iterations()));
}

void BM_ScanSalesTable(benchmark::State &state)
{
    const int sales = int(state.range(0));
    const std::unique_ptr<Account> account = openSalesDetail(sales);
    if (!account) {
        state.SkipWithError("cannot open the account");
        return;
    }
    const RecordTable &table = account->table(TableId::SalesDetail);
    for (auto _ : state) {
        const auto start = Clock::now();
        qint64 bytes = 0;
        table.scan([&bytes](int, const Record &record) {
            bytes += record.bytes().size();
            return true;
        });
        benchmark::DoNotOptimize(bytes);
        state.SetIterationTime(secondsSince(start));
    }
}

// A figure of /proc/self/status in MiB: "VmRSS" (resident now) or "VmHWM" (the peak of this
// process image; unlike ru_maxrss it does not carry the parent's size over a fork and exec).
double statusMb(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double residentMb()
{
    return statusMb("VmRSS");
}

// Opens the account in `folder` as the login does (the sales list reads once its table has
// opened, while the others derive their keys; meanwhile this thread builds the window), shows the
// sales list filled and waits for it; the frame stays with the caller. `openSeconds` gets the
// opening's time, that read included.
std::unique_ptr<Frame> openAndShow(const QString &folder, double *openSeconds)
{
    const auto start = Clock::now();
    // The tables open on other threads while this one builds the window, as at the login.
    const EarlyTableWork early = earlySalesListLoad(folder);
    std::future<Account::OpenResult> opening = std::async(std::launch::async, [folder, early] {
        return Account::open(folder, Password, RecordTable::Access::ReadWrite, AllTables, early);
    });
    auto frame = std::make_unique<Frame>(nullptr, folder);
    Account::OpenResult opened = opening.get();
    if (!opened.account)
        return nullptr;
    if (openSeconds)
        *openSeconds = secondsSince(start);
    frame->account = std::move(opened.account);
    QEventLoop loop;
    QObject::connect(&frame->lists->sales(), &DetailListPage::loadFinished, &loop, &QEventLoop::quit);
    frame->lists->loadSalesList(true);
    loop.exec();
    QCoreApplication::processEvents();
    return frame;
}

std::unique_ptr<Frame> loginAndShow(int sales)
{
    return openAndShow(accountFolder(sales));
}

void BM_ReloadSalesListMemory(benchmark::State &state)
{
    const int sales = int(state.range(0));
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::unique_ptr<Frame> frame = loginAndShow(sales);
        if (!frame) {
            state.SkipWithError("cannot open the account");
            return;
        }
        const double first = residentMb();
        for (int reload = 0; reload < 5; ++reload) {
            QEventLoop loop;
            QObject::connect(&frame->lists->sales(), &DetailListPage::loadFinished, &loop, &QEventLoop::quit);
            frame->lists->loadSalesList(true);
            loop.exec();
            QCoreApplication::processEvents();
        }
        const double fifth = residentMb();
        state.SetIterationTime(secondsSince(start));
        state.counters["rss_first_mb"] = first;
        state.counters["rss_after_5_reloads_mb"] = fifth;
        state.counters["x_first"] = first > 0 ? fifth / first : 0;
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

// The child's side of BM_LoginPeakMemory: one login, then its peak memory, its time and the
// opening's time (with the list's read) on stdout.
int runLoginOnly(int sales)
{
    const auto start = Clock::now();
    double opening = 0;
    const std::unique_ptr<Frame> frame = openAndShow(accountFolder(sales), &opening);
    if (!frame || frame->lists->sales().model()->rowCount() != sales)
        return 1;
    std::printf("%f %f %f\n", statusMb("VmHWM"), secondsSince(start), opening);
    return 0;
}

void BM_LoginPeakMemory(benchmark::State &state)
{
    const int sales = int(state.range(0));
    double peak = 0;
    double seconds = 0;
    double openSeconds = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--login-only"), QString::number(sales)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            state.SkipWithError("the login process failed");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        peak = std::max(peak, figures.value(0).toDouble());
        seconds = figures.value(1).toDouble();
        openSeconds += figures.value(2).toDouble();
        state.SetIterationTime(seconds);
    }
    state.counters["login_peak_rss_mb"] = peak;
    state.counters["open_s"] = openSeconds / double(state.iterations());
}

// A copy of the 400,000-record account (made once, then copied afresh for each run, so that the
// deleted rows do not pile up in it), opened and shown with its sales list filled.
constexpr int DeletionSales = 400000;

std::unique_ptr<Frame> showDeletionCopy()
{
    if (!ensureSalesDemoAccount(dataRoot(), accountName(DeletionSales), Password, DeletionSales))
        return nullptr;
    const QString work = dataRoot() + QStringLiteral("/deletion-work/");
    QDir(work).removeRecursively();
    std::error_code error;
    std::filesystem::copy(accountFolder(DeletionSales).toStdString(), work.toStdString(),
                          std::filesystem::copy_options::recursive, error);
    if (error)
        return nullptr;
    AccountSettings(work).setSortOrder(LedgerSide::Sales, ListSortOrder::Forward);
    return openAndShow(work);
}

void BM_DeleteOneSalesRow(benchmark::State &state)
{
    const std::unique_ptr<Frame> frame = showDeletionCopy();
    if (!frame || frame->lists->sales().model()->rowCount() != DeletionSales) {
        state.SkipWithError("cannot show the account");
        return;
    }
    DetailListPage &page = frame->lists->sales();
    double total = 0;
    for (auto _ : state) {
        const int rows = page.model()->rowCount();
        page.list()->clearSelection();
        page.list()->selectRow(rows / 2);
        frame->prompter.answerQuestion(true);
        QEventLoop loop;
        QObject::connect(&page, &DetailListPage::deletionFinished, &loop, &QEventLoop::quit);
        const auto start = Clock::now();
        page.deleteRecords();
        loop.exec();
        QCoreApplication::processEvents(); // the list painted without the row
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        if (page.model()->rowCount() != rows - 1 || frame->message->text() != detail_list_texts::deleted())
            state.SkipWithError("the row was not deleted");
    }
    const double raw = rawReadSeconds(frame->session.currentAccountFolder + QStringLiteral("销售详细.edb"));
    state.counters["raw_read_ms"] = raw * 1e3;
    state.counters["x_raw_read"] = raw > 0 ? total / double(state.iterations()) / raw : 0;
}

// Processor seconds the process has used so far, all threads.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs `code` through the sales panel as 筛选 does and waits for the list to be repainted with
// the result. The seconds it took, or a negative figure when the run did not end as it should;
// `cpu` gets the processor seconds of all threads meanwhile.
double runSalesFilter(Frame &frame, AdvancedFilterPanel &panel, const QString &code, double &cpu)
{
    const double cpuStart = processCpuSeconds();
    const auto start = Clock::now();
    panel.openPanel();
    panel.codeEdit()->setText(code);
    panel.runFilter();
    if (!frame.jobs.waitForIdle(3600000))
        return -1;
    QCoreApplication::processEvents();
    if (frame.status.message() != QStringLiteral("高级搜索操作完成！"))
        return -1;
    cpu = processCpuSeconds() - cpuStart;
    return secondsSince(start);
}

// The part in front of the first "/" of an item cell.
QString itemCode(const RowStore &rows, int row)
{
    return rows.cell(row, 2).section(u'/', 0, 0);
}

// Two chained filters on the demo items: "not X" with an item code of the list (about one row in
// two hundred goes), then "Y or Z" with two other codes on the rows left.
void BM_FilterChainOnSalesList(benchmark::State &state)
{
    const int sales = int(state.range(0));
    double notSeconds = 0;
    double orSeconds = 0;
    double notCpu = 0;
    double orCpu = 0;
    for (auto _ : state) {
        const std::unique_ptr<Frame> frame = loginAndShow(sales);
        if (!frame || frame->lists->sales().model()->rowCount() != sales) {
            state.SkipWithError("cannot load the account");
            return;
        }
        const RowStore &rows = frame->lists->sales().model()->rows();
        const QString x = itemCode(rows, 0);
        QString y;
        QString z;
        for (int r = 1; r < rows.rowCount() && z.isEmpty(); ++r) {
            const QString code = itemCode(rows, r);
            if (code == x || code == y)
                continue;
            (y.isEmpty() ? y : z) = code;
        }
        AdvancedFilterPanel panel(LedgerSide::Sales, frame->lists->sales(), frame->status, frame->prompter,
                                  &frame->window);
        double cpu = 0;
        const double notTime = runSalesFilter(*frame, panel, QStringLiteral("not ") + x, cpu);
        notCpu += cpu;
        const int afterNot = frame->lists->sales().model()->rowCount();
        const double orTime = runSalesFilter(*frame, panel, y + QStringLiteral(" or ") + z, cpu);
        orCpu += cpu;
        if (notTime < 0 || orTime < 0) {
            state.SkipWithError("a filter did not finish");
            return;
        }
        notSeconds += notTime;
        orSeconds += orTime;
        state.SetIterationTime(notTime + orTime);
        state.counters["rows_after_not"] = afterNot;
        state.counters["rows_after_or"] = frame->lists->sales().model()->rowCount();
    }
    state.counters["not_s"] = notSeconds / double(state.iterations());
    state.counters["or_s"] = orSeconds / double(state.iterations());
    state.counters["not_cpu_s"] = notCpu / double(state.iterations());
    state.counters["or_cpu_s"] = orCpu / double(state.iterations());
}

} // namespace

// Each run is one load; five runs give the median that the report quotes.
#define ZELQUOR_LOAD_BENCHMARK(name)                                                                        \
    BENCHMARK(name)->Arg(200000)->Arg(1000000)->Iterations(1)->Repetitions(5)->UseManualTime()             \
        ->Unit(benchmark::kMillisecond)
ZELQUOR_LOAD_BENCHMARK(BM_ScanSalesTable);
ZELQUOR_LOAD_BENCHMARK(BM_LoadSalesListCore);
ZELQUOR_LOAD_BENCHMARK(BM_OpenAndShowSalesList);
BENCHMARK(BM_ReloadSalesListMemory)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteOneSalesRow)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterChainOnSalesList)->Arg(1000000)->Iterations(1)->Repetitions(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginPeakMemory)->Arg(10000)->Arg(1000000)->Iterations(1)->Repetitions(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], "--login-only") == 0) {
        QApplication app(argc, argv);
        return runLoginOnly(std::atoi(argv[2]));
    }
    benchmark::Initialize(&argc, argv);
    if (!prepareAccounts()) {
        std::fprintf(stderr, "bench_ledgers: cannot generate the benchmark accounts\n");
        return 1;
    }
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
