#include "ledgers/core/row_records.h"

#include "common/engine/record_table.h"
#include "common/text/gbk.h"
#include "ledgers/core/record_row_builder.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Records that may serve rows, ascending, handed out in order; a record taken through another
// pool is passed by.
struct Pool {
    std::vector<int> records;
    std::size_t next = 0;

    int take(std::vector<char> &taken)
    {
        while (next < records.size()) {
            const int n = records[next++];
            if (!taken[std::size_t(n)]) {
                taken[std::size_t(n)] = 1;
                return n;
            }
        }
        return 0;
    }
};

using Pools = std::unordered_map<std::string, Pool>;

// The row as the row store keeps it: every cell, length first.
std::string rowKey(const RowStore &rows, int row)
{
    std::string key;
    rows.forEachCell(row, [&key](int, QByteArrayView cell) {
        RowStore::encodeCellUtf8(std::string_view(cell.data(), std::size_t(cell.size())), key);
    });
    return key;
}

// How many records are read whole at a time.
constexpr int RecordsPerRead = 8192;

} // namespace

std::vector<int> recordsBehindRows(const RecordTable &table, const RowStore &rows, const DetailListLayout &layout)
{
    const int rowCount = rows.rowCount();
    std::vector<int> found(std::size_t(rowCount), 0);
    const int codeField = table.fieldIndex(layout.list.columns[std::size_t(layout.codeColumn)].field);
    if (codeField < 0)
        return found;

    // Each code the rows show (a view of the rows' own bytes), how many rows show it and how
    // many records hold it; then the records holding one, in record order.
    struct CodeUse {
        int rows = 0;
        int firstRow = -1;
        int records = 0;
        int firstRecord = 0;
        bool isShared() const { return records > 0 && (records > 1 || rows > 1); }
    };
    std::unordered_map<std::string_view, int> codeIndex;
    codeIndex.reserve(std::size_t(rowCount));
    std::vector<CodeUse> uses;
    std::vector<int> codeOfRow(static_cast<std::size_t>(rowCount));
    for (int row = 0; row < rowCount; ++row) {
        const QByteArrayView cell = rows.cellUtf8(row, layout.codeColumn);
        const auto [at, added] = codeIndex.try_emplace(std::string_view(cell.data(), std::size_t(cell.size())), int(uses.size()));
        if (added)
            uses.emplace_back();
        CodeUse &use = uses[std::size_t(at->second)];
        if (use.rows++ == 0)
            use.firstRow = row;
        codeOfRow[std::size_t(row)] = at->second;
    }
    // The records holding a code shown, read on the scan's reader threads (which only look the
    // codes up) and taken in record order.
    using Holders = std::vector<std::pair<int, int>>; // code, record
    Holders holders;
    const bool complete = table.scanParallelInOrder<Holders>(
        ScanFields::only({codeField}),
        [&](const RecordRun &run, Holders &matches) {
            std::string code;
            for (int i = 0; i < run.count(); ++i) {
                const Record record = run.record(i);
                if (record.isDeleted())
                    continue;
                code.clear();
                gbk::appendUtf8(record.rawText(codeField), code);
                if (const auto at = codeIndex.find(code); at != codeIndex.end())
                    matches.emplace_back(at->second, run.first() + i);
            }
        },
        [&](const Holders &matches) {
            for (const auto &[codeAt, n] : matches) {
                CodeUse &use = uses[std::size_t(codeAt)];
                if (use.records++ == 0)
                    use.firstRecord = n;
                holders.emplace_back(codeAt, n);
            }
        });
    if (!complete)
        return found; // nothing read is trusted: every row without a record

    // One row and one record of a code belong together; shared codes are settled by the rows.
    std::vector<Pool> byCode(uses.size());
    std::vector<int> shared;
    for (const CodeUse &use : uses) {
        if (use.rows == 1 && use.records == 1)
            found[std::size_t(use.firstRow)] = use.firstRecord;
    }
    for (const auto &[codeAt, n] : holders) {
        if (uses[std::size_t(codeAt)].isShared()) {
            byCode[std::size_t(codeAt)].records.push_back(n);
            shared.push_back(n);
        }
    }
    if (shared.empty())
        return found;

    // The rows a load builds of the shared records (in record order): with all columns, and as a
    // fast load fills them.
    const RecordRowBuilder whole(table.layout(), layout.list);
    const RecordRowBuilder fast(table.layout(), layout.list, layout.filledColumns(SalesLoadMode::Fast));
    Pools byWholeRow;
    Pools byFastRow;
    std::string key;
    for (std::size_t first = 0; first < shared.size(); first += RecordsPerRead) {
        const std::size_t end = std::min(shared.size(), first + RecordsPerRead);
        const std::optional<std::vector<Record>> read =
            table.readRecords(std::span<const int>(shared).subspan(first, end - first));
        if (!read)
            break; // those rows keep the first record of their code not yet taken
        for (std::size_t i = first; i < end; ++i) {
            const Record &record = (*read)[i - first];
            key.clear();
            whole.encode(record, key);
            byWholeRow[key].records.push_back(shared[i]);
            key.clear();
            fast.encode(record, key);
            byFastRow[key].records.push_back(shared[i]);
        }
    }

    std::vector<char> taken(std::size_t(table.count()) + 1, 0);
    for (const int n : found) {
        if (n > 0)
            taken[std::size_t(n)] = 1;
    }
    // The rows still without a record that show a shared code, with their cells.
    std::vector<std::pair<int, std::string>> open;
    for (int row = 0; row < rowCount; ++row) {
        if (found[std::size_t(row)] == 0 && uses[std::size_t(codeOfRow[std::size_t(row)])].isShared())
            open.emplace_back(row, rowKey(rows, row));
    }
    // Rows equal to a record's whole row first, then rows equal to what a fast load shows of one,
    // so that a row cut short never takes the record a whole row shows; then the rest by code.
    for (Pools *pools : {&byWholeRow, &byFastRow}) {
        for (auto &[row, key] : open) {
            int &n = found[std::size_t(row)];
            if (const auto pool = pools->find(key); n == 0 && pool != pools->end())
                n = pool->second.take(taken);
        }
    }
    for (const auto &[row, key] : open) {
        int &n = found[std::size_t(row)];
        if (n == 0)
            n = byCode[std::size_t(codeOfRow[std::size_t(row)])].take(taken);
    }
    return found;
}
