#include "ledgers/core/directory_load.h"

#include "ledgers/core/directory_list_layout.h"
#include "ledgers/core/record_row_builder.h"
#include "ledgers/core/table_row_reader.h"

int directoryProgressInterval(LedgerSide side)
{
    return side == LedgerSide::Sales ? 3 : 5;
}

DirectoryLoadResult loadDirectoryList(const RecordTable &table, LedgerSide side,
                                      const std::function<void(int step, int total)> &progress,
                                      const std::atomic<bool> *cancel)
{
    const RecordRowBuilder builder(table.layout(), directoryListLayout(side));
    const int interval = directoryProgressInterval(side);
    const int total = table.count();
    int nextStep = interval;
    TableReadResult read = readTableRows(
        table, builder,
        [&](const AppendedRows &appended) {
            if (!progress)
                return;
            // Rows arrive in runs; every step the run covers is reported, in order.
            for (; nextStep <= appended.last + 1; nextStep += interval)
                progress(nextStep, total);
        },
        cancel);

    DirectoryLoadResult result;
    result.recordCount = read.recordCount;
    result.complete = read.complete;
    result.rows = std::move(read.rows);
    result.rows.setColourMode(ListColourMode::WholeTableBlue);
    result.categories = directoryCategories(result.rows);
    return result;
}
