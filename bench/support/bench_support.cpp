/*
 * Provides helpers the benchmarks share. They give the data folder, read process and machine
 * figures from getrusage and /proc, time a raw file read as a baseline, and create the demo
 * account. ensureSalesDemoAccount fills DemoAccountOptions and passes them to ensureDemoAccount.
 * That function writes the account only when its sales table file is missing, and does the writing
 * in a forked child through writeDemoAccountInChild.
 */
#include "bench/support/bench_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

QString benchDataRoot(const QString &fallbackName)
{
    const QString configured = qEnvironmentVariable("ZELQUOR_BENCH_DATA");
    // An empty variable counts as unset. For example, with no variable and fallbackName "sort",
    // the root is the temp path followed by /sort.
    return configured.isEmpty() ? QDir::tempPath() + u'/' + fallbackName : configured;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // This is the peak over the process's whole life, not its current use.
    return double(usage.ru_maxrss) / 1024.0; // KiB on Linux
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // The first space-separated field is the one-minute average. A file that will not open gives
    // 0.
    return file.open(QIODevice::ReadOnly) ? file.readLine().split(' ').value(0).toDouble() : 0;
}

namespace {
// Keeps the reads of rawReadSeconds() from being optimised away.
volatile quint64 rawReadSink = 0;
} // namespace

double rawReadSeconds(const QString &path)
{
    using Clock = std::chrono::steady_clock;
    std::vector<char> buffer(1 << 20);
    // Starts above any plausible run time, so the first measured run always replaces it.
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        // A failed open on any of the five runs returns 0, even when earlier runs succeeded.
        if (fd < 0)
            return 0;
        const auto start = Clock::now();
        quint64 sum = 0;
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            sum += quint64(buffer[0]) + quint64(n);
        rawReadSink = sum;
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        ::close(fd);
    }
    return best;
}

void syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::close(fd);
}

bool writeDemoAccountInChild(const DemoAccountOptions &options)
{
    const pid_t child = fork();
    // In the child: create the data root, write the account, then leave with _exit so the parent's
    // atexit handlers and stdio buffers are not run a second time.
    if (child == 0) {
        QDir().mkpath(options.dataRoot);
        const QString error = writeDemoAccount(options);
        if (!error.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(error));
        _exit(error.isEmpty() ? 0 : 1);
    }
    int status = 0;
    // True only when fork succeeded, the wait returned this child, and the child exited normally
    // with status 0. A fork failure (-1) skips the wait entirely.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ensureDemoAccount(const DemoAccountOptions &options)
{
    const QString folder = options.dataRoot + u'/' + options.accountName + u'/';
    // The sales table file marks a finished account. A folder without it is treated as
    // half-written and removed before the account is written again.
    if (QFileInfo::exists(folder + QStringLiteral("销售详细.edb")))
        return true;
    QDir(folder).removeRecursively();
    std::fprintf(stderr, "generating %d sales records into %s ...\n", options.salesRecords, qPrintable(folder));
    return writeDemoAccountInChild(options);
}

bool ensureSalesDemoAccount(const QString &dataRoot, const QString &accountName, const QString &password,
                            int sales, KdfCost kdfCost)
{
    DemoAccountOptions options;
    options.dataRoot = dataRoot;
    options.accountName = accountName;
    options.password = password;
    options.salesRecords = sales;
    // Integer division rounds down: 1,000,000 sales give 20,000 purchases, and 49 sales give 0.
    options.purchaseRecords = sales / 50;
    options.kdfCost = kdfCost;
    return ensureDemoAccount(options);
}
