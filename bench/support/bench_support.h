#pragma once

#include "tools/demo/demo_account.h"

#include <QString>

// The folder that holds a benchmark's generated data: $ZELQUOR_BENCH_DATA, else
// <temp>/<fallbackName>. Data is generated once and reused by later runs.
QString benchDataRoot(const QString &fallbackName);

// The process's peak resident size so far in MiB (getrusage ru_maxrss).
double peakRssMb();

// Processor time of all the process's threads so far, user and system, in seconds (getrusage):
// beside a wall time, it shows what the machine's load added.
double cpuSeconds();

// The machine's one-minute load average (/proc/loadavg); 0 when it cannot be read.
double loadAverage();

// The fastest of a few plain reads of the whole file at `path` in 1 MiB blocks (from the page
// cache, as the engine's own reads are after the first): the yardstick the benchmarks print
// their figures beside. 0 when the file cannot be read.
double rawReadSeconds(const QString &path);

// Writes the file's pages that are still waiting for writeback to disk (fdatasync): after a copy,
// so that the first sync of the timed work does not pay for writing the copy.
void syncFile(const QString &path);

// Writes the demo account in a child process, so that the key derivations and buffers of its six
// tables do not count in this process's peak memory. False when it could not be written.
bool writeDemoAccountInChild(const DemoAccountOptions &options);

// Makes, unless it is there already, the demo account most benchmarks read: `sales` sales
// records, a fiftieth as many purchases, keys at `kdfCost`. False when it could not be made.
bool ensureSalesDemoAccount(const QString &dataRoot, const QString &accountName, const QString &password,
                            int sales, KdfCost kdfCost = KdfCost::standard());

// Writes the demo account unless its sales table is there already (a half-written folder from an
// interrupted run is removed first), saying so on standard error. False when it could not be made.
bool ensureDemoAccount(const DemoAccountOptions &options);
