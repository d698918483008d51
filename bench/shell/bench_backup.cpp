// Backup and restore of a demo account with 200,000 sales records (and a tenth as many purchase
// records), protected with the standard KDF cost: the manual backup (copy into the staging folder
// and compress) and the restore over the account (extract, open every table with the password,
// write the restored tables anew under fresh keys, replace the files), also for an account of
// 1,000,000 sales records. Counters: the archive's size, the process's peak resident memory
// growth during the run (MiB), and the longest gap between two progress reports (ms), which
// bounds how long the user interface would wait for its next progress figure.

#include "shell/core/account_backup.h"
#include "tools/demo/demo_account.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
const QString Password = QStringLiteral("工厂2024");

// A memory figure of the process in KiB from /proc/self/status: "VmHWM:" the peak resident set
// (writing 5 to clear_refs resets it), "VmRSS:" the present one.
long statusKiB(const std::string &key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Records the longest gap between progress reports, from the start to the end of a run.
struct ProgressGaps {
    Clock::time_point last = Clock::now();
    double longestMs = 0;
    int reports = 0;

    ZipProgress callback()
    {
        return [this](int, const QString &) { note(); };
    }
    void note()
    {
        const auto now = Clock::now();
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++reports;
    }
};

struct DemoAccount {
    QTemporaryDir root;
    QString folder;
    bool ok = false;

    explicit DemoAccount(int salesRecords)
    {
        DemoAccountOptions options;
        options.dataRoot = root.path() + QStringLiteral("/Zelquor软件/Zelquor进销存");
        options.accountName = QStringLiteral("基准");
        options.password = Password;
        options.salesRecords = salesRecords;
        options.purchaseRecords = salesRecords / 10;
        ok = writeDemoAccount(options).isEmpty();
        folder = options.dataRoot + QStringLiteral("/基准/");
    }
};

// One account per size, written on first use; only the last one asked for is kept on disk.
DemoAccount &account(int salesRecords)
{
    static std::unique_ptr<DemoAccount> demo;
    static int size = 0;
    if (!demo || size != salesRecords) {
        demo.reset();
        demo = std::make_unique<DemoAccount>(salesRecords);
        size = salesRecords;
    }
    return *demo;
}

void BM_SaveBackup(benchmark::State &state)
{
    DemoAccount &demo = account(int(state.range(0)));
    if (!demo.ok) {
        state.SkipWithError("demo account not written");
        return;
    }
    const QString staging = demo.root.path() + QStringLiteral("/temp/");
    const QString archive = demo.root.path() + QStringLiteral("/备份.zip");
    double longestGap = 0;
    long peakGrowth = 0;
    for (auto _ : state) {
        QFile::remove(archive);
        resetPeak();
        const long base = statusKiB("VmRSS:");
        ProgressGaps gaps;
        const ManualBackupOutcome out = saveBackupArchive(demo.folder, staging, archive, gaps.callback());
        gaps.note();
        if (out.result != ZipResult::Success)
            state.SkipWithError("backup failed");
        longestGap = std::max(longestGap, gaps.longestMs);
        peakGrowth = std::max(peakGrowth, statusKiB("VmHWM:") - base);
    }
    state.counters["archive_MiB"] = double(QFileInfo(archive).size()) / 1048576.0;
    qint64 accountBytes = 0;
    for (const QFileInfo &file : QDir(demo.folder).entryInfoList(QDir::Files))
        accountBytes += file.size();
    state.counters["account_MiB"] = double(accountBytes) / 1048576.0;
    state.counters["peak_growth_MiB"] = double(peakGrowth) / 1024.0;
    state.counters["longest_progress_gap_ms"] = longestGap;
}
BENCHMARK(BM_SaveBackup)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreOverAccount(benchmark::State &state)
{
    DemoAccount &demo = account(int(state.range(0)));
    const QString staging = demo.root.path() + QStringLiteral("/temp/");
    const QString archive = demo.root.path() + QStringLiteral("/备份.zip");
    if (!demo.ok || (!QFileInfo::exists(archive)
                     && saveBackupArchive(demo.folder, staging, archive).result != ZipResult::Success)) {
        state.SkipWithError("no archive");
        return;
    }
    double longestGap = 0;
    long peakGrowth = 0;
    for (auto _ : state) {
        RestoreRequest request;
        request.archivePath = archive;
        request.targetFolder = demo.folder;
        request.stagingRoot = demo.root.path() + QStringLiteral("/temp/");
        request.password = Password;
        resetPeak();
        const long base = statusKiB("VmRSS:");
        ProgressGaps gaps;
        const RestoreOutcome out = restoreArchive(request, gaps.callback());
        gaps.note();
        if (out.status != RestoreStatus::Restored)
            state.SkipWithError("restore failed");
        longestGap = std::max(longestGap, gaps.longestMs);
        peakGrowth = std::max(peakGrowth, statusKiB("VmHWM:") - base);
    }
    state.counters["peak_growth_MiB"] = double(peakGrowth) / 1024.0;
    state.counters["longest_progress_gap_ms"] = longestGap;
}
BENCHMARK(BM_RestoreOverAccount)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
