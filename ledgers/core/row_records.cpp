#include "ledgers/core/row_records.h"

#include "common/engine/record_table.h"
#include "common/lists/parallel_parts.h"
#include "common/text/gbk.h"
#include "ledgers/core/record_row_builder.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace {

std::string_view viewOf(QByteArrayView bytes)
{
    return {bytes.data(), std::size_t(bytes.size())};
}

// The rows and the records of the codes that several records hold or several rows show, each
// with its code (an index the caller gives each code).
struct SharedCodes {
    std::vector<std::pair<int, int>> rows;    // row, code; ascending rows
    std::vector<std::pair<int, int>> records; // record, code; ascending records
};

// Places (into SharedCodes::records) of records that may serve rows, ascending, handed out in
// order; a record taken through another pool is passed by.
struct Pool {
    std::vector<int> places;
    std::size_t next = 0;

    int take(std::vector<char> &taken)
    {
        while (next < places.size()) {
            const int place = places[next++];
            if (!taken[std::size_t(place)]) {
                taken[std::size_t(place)] = 1;
                return place;
            }
        }
        return -1;
    }
};

using Pools = std::unordered_map<std::string, Pool>;

// The row as the row store keeps it: every cell, length first.
std::string rowKey(const RowStore &rows, int row)
{
    std::string key;
    rows.forEachCell(row, [&key](int, QByteArrayView cell) { RowStore::encodeCellUtf8(viewOf(cell), key); });
    return key;
}

// How many records are read whole at a time.
constexpr int RecordsPerRead = 8192;

// The record of each of shared.rows (0: none left), by the rules of recordsBehindRows().
// `readAll` turns false when a record could not be read; the rows then take the records of
// their code not yet taken, in order.
std::vector<int> settleSharedCodes(const RecordTable &table, const RowStore &rows, const DetailListLayout &layout,
                                   const SharedCodes &shared, std::size_t codeCount, bool &readAll)
{
    std::vector<int> found(shared.rows.size(), 0);
    if (shared.rows.empty() || shared.records.empty())
        return found;

    std::vector<Pool> byCode(codeCount);
    std::vector<int> numbers;
    numbers.reserve(shared.records.size());
    for (std::size_t place = 0; place < shared.records.size(); ++place) {
        const auto [n, code] = shared.records[place];
        byCode[std::size_t(code)].places.push_back(int(place));
        numbers.push_back(n);
    }
    // The rows a load builds of the records (in record order): with all columns, and as a fast
    // load fills them.
    const RecordRowBuilder whole(table.layout(), layout.list);
    const RecordRowBuilder fast(table.layout(), layout.list, layout.filledColumns(SalesLoadMode::Fast));
    Pools byWholeRow;
    Pools byFastRow;
    std::string key;
    for (std::size_t first = 0; first < numbers.size(); first += RecordsPerRead) {
        const std::size_t end = std::min(numbers.size(), first + RecordsPerRead);
        const std::optional<std::vector<Record>> read =
            table.readRecords(std::span<const int>(numbers).subspan(first, end - first));
        if (!read) {
            readAll = false;
            break;
        }
        for (std::size_t place = first; place < end; ++place) {
            const Record &record = (*read)[place - first];
            key.clear();
            whole.encode(record, key);
            byWholeRow[key].places.push_back(int(place));
            key.clear();
            fast.encode(record, key);
            byFastRow[key].places.push_back(int(place));
        }
    }

    std::vector<char> taken(shared.records.size(), 0);
    std::vector<std::string> rowKeys;
    rowKeys.reserve(shared.rows.size());
    for (const auto &[row, code] : shared.rows)
        rowKeys.push_back(rowKey(rows, row));
    std::vector<int> places(shared.rows.size(), -1);
    // Rows equal to a record's whole row first, then rows equal to what a fast load shows of one,
    // so that a row cut short never takes the record a whole row shows; then the rest by code.
    for (Pools *pools : {&byWholeRow, &byFastRow}) {
        for (std::size_t i = 0; i < rowKeys.size(); ++i) {
            if (const auto pool = pools->find(rowKeys[i]); places[i] < 0 && pool != pools->end())
                places[i] = pool->second.take(taken);
        }
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i] < 0)
            places[i] = byCode[std::size_t(shared.rows[i].second)].take(taken);
        if (places[i] >= 0)
            found[i] = shared.records[std::size_t(places[i])].first;
    }
    return found;
}

// The rows (ascending) whose code cell `codes` holds, looked at in slices side by side.
template <typename Codes>
std::vector<int> rowsShowing(const RowStore &rows, int codeColumn, const Codes &codes)
{
    std::vector<int> found;
    if (codes.empty())
        return found;
    constexpr std::size_t MinRowsPerSlice = 50000;
    const auto rowCount = std::size_t(rows.rowCount());
    const int slices = partsFor(rowCount, MinRowsPerSlice);
    std::vector<std::vector<int>> perSlice(static_cast<std::size_t>(slices));
    runInParts(rowCount, slices, [&](int slice, std::size_t first, std::size_t end) {
        for (auto r = int(first); r < int(end); ++r) {
            if (codes.contains(viewOf(rows.cellUtf8(r, codeColumn))))
                perSlice[std::size_t(slice)].push_back(r);
        }
    });
    for (const std::vector<int> &part : perSlice)
        found.insert(found.end(), part.begin(), part.end());
    return found;
}

// The stored form of a code as a text field reads back: GBK up to the first zero byte; nothing
// for a code no record can hold.
std::optional<std::string> storedCode(std::string_view utf8)
{
    const std::optional<QByteArray> encoded = gbk::encode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    if (!encoded)
        return std::nullopt;
    const qsizetype zero = encoded->indexOf('\0');
    return std::string(encoded->constData(), std::size_t(zero < 0 ? encoded->size() : zero));
}

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};

// Stored code -> the caller's index of the code.
using WantedCodes = std::unordered_map<std::string, int, TransparentHash, std::equal_to<>>;

// The records (ascending) holding each wanted code, found in one pass that reads the codes only.
// `expected[code]` > 0 tells how many records hold a code: once all of them are found, the pass
// ends when `mayEnd()` says those are all there are (asked once; nothing: never). False when a
// read failed.
bool findHolders(const RecordTable &table, int codeField, const WantedCodes &wanted, const std::vector<int> &expected,
                 const std::function<void(int, int)> &passed, const std::function<bool()> &mayEnd,
                 std::vector<std::vector<int>> &recordsOf)
{
    struct RunMatches {
        int first = 0;
        int count = 0;
        std::vector<std::pair<int, int>> matches; // record, code
    };
    std::size_t codesShort = 0; // codes whose records are not all found yet; 0: none is counted
    for (const auto &[key, code] : wanted)
        codesShort += expected[std::size_t(code)] > 0;
    bool endsEarly = codesShort > 0 && mayEnd;
    return table.scanParallelInOrder<RunMatches>(
        ScanFields::only({codeField}),
        [&](const RecordRun &run, RunMatches &found) {
            found.first = run.first();
            found.count = run.count();
            for (int i = 0; i < run.count(); ++i) {
                const Record record = run.record(i);
                if (record.isDeleted())
                    continue;
                if (const auto at = wanted.find(viewOf(record.rawText(codeField))); at != wanted.end())
                    found.matches.emplace_back(run.first() + i, at->second);
            }
        },
        [&](const RunMatches &found) {
            if (passed)
                passed(found.first, found.count);
            for (const auto &[n, code] : found.matches) {
                std::vector<int> &records = recordsOf[std::size_t(code)];
                records.push_back(n);
                if (int(records.size()) == expected[std::size_t(code)])
                    --codesShort;
            }
            if (!endsEarly || codesShort > 0)
                return true;
            endsEarly = false;
            return !mayEnd(); // the records after these hold none of the codes
        });
}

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
        const auto [at, added] = codeIndex.try_emplace(viewOf(rows.cellUtf8(row, layout.codeColumn)), int(uses.size()));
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
    SharedCodes shared;
    for (const CodeUse &use : uses) {
        if (use.rows == 1 && use.records == 1)
            found[std::size_t(use.firstRow)] = use.firstRecord;
    }
    for (int row = 0; row < rowCount; ++row) {
        if (uses[std::size_t(codeOfRow[std::size_t(row)])].isShared())
            shared.rows.emplace_back(row, codeOfRow[std::size_t(row)]);
    }
    for (const auto &[codeAt, n] : holders) {
        if (uses[std::size_t(codeAt)].isShared())
            shared.records.emplace_back(n, codeAt);
    }
    bool readAll = true; // a record not read leaves its rows to take the records of their code in order
    const std::vector<int> settled = settleSharedCodes(table, rows, layout, shared, uses.size(), readAll);
    for (std::size_t i = 0; i < settled.size(); ++i)
        found[std::size_t(shared.rows[i].first)] = settled[i];
    return found;
}

std::optional<std::vector<int>> recordsBehindSomeRows(const RecordTable &table, const RowStore &rows,
                                                      const DetailListLayout &layout, std::span<const int> targets,
                                                      const RowRecordSearch &search)
{
    std::vector<int> found(targets.size(), 0);
    const int codeField = table.fieldIndex(layout.list.columns[std::size_t(layout.codeColumn)].field);
    if (codeField < 0)
        return found;

    // The targets' codes, views of the rows' own bytes, each given an index.
    std::unordered_map<std::string_view, int> codeIndex;
    std::vector<std::string_view> codes;
    std::vector<int> codeOfTarget;
    codeOfTarget.reserve(targets.size());
    for (const int target : targets) {
        const auto [at, added] = codeIndex.try_emplace(viewOf(rows.cellUtf8(target, layout.codeColumn)), int(codes.size()));
        if (added)
            codes.push_back(at->first);
        codeOfTarget.push_back(at->second);
    }
    const std::size_t codeCount = codes.size();

    // Every row showing one of the codes, target or not, found on a thread of its own while the
    // table is read: a code shown by one row and held by one record pairs the two.
    std::vector<int> shownRows;
    std::jthread rowFinder;
    try {
        rowFinder = std::jthread([&] { shownRows = rowsShowing(rows, layout.codeColumn, codeIndex); });
    } catch (const std::system_error &) {
        shownRows = rowsShowing(rows, layout.codeColumn, codeIndex); // no thread to be had
    }

    // The rows showing each code, once the row finder is done.
    std::vector<std::vector<int>> rowsOf;
    const auto findRows = [&] {
        if (rowFinder.joinable())
            rowFinder.join();
        if (!rowsOf.empty() || codeCount == 0)
            return;
        rowsOf.resize(codeCount);
        for (const int row : shownRows)
            rowsOf[std::size_t(codeIndex.at(viewOf(rows.cellUtf8(row, layout.codeColumn))))].push_back(row);
    };

    // How many records hold each code and the first of them, from the table's index; the codes
    // that several records hold are found by a pass. Without the index the pass finds them all
    // (and how many to expect, where the rows tell).
    std::vector<int> expected(codeCount, 0);
    std::vector<std::vector<int>> recordsOf(codeCount);
    bool indexed = search.holders != CodeHolders::OnePass;
    for (std::size_t code = 0; indexed && code < codeCount; ++code) {
        const QString text = QString::fromUtf8(codes[code].data(), qsizetype(codes[code].size()));
        const std::optional<RecordTable::TextHolders> holders =
            table.holdersOf(codeField, text, search.holders == CodeHolders::Index);
        if (!holders) {
            if (search.holders == CodeHolders::Index)
                return std::nullopt;
            indexed = false; // not built: the pass costs less than building it
        } else {
            expected[code] = holders->count;
            if (holders->count == 1)
                recordsOf[code].push_back(holders->first);
        }
    }
    WantedCodes wanted;
    for (std::size_t code = 0; code < codeCount; ++code) {
        if (indexed && expected[code] < 2)
            continue;
        if (std::optional<std::string> stored = storedCode(codes[code]))
            wanted.emplace(std::move(*stored), int(code));
    }
    std::function<bool()> mayEnd = [] { return true; };
    if (!indexed) {
        for (std::vector<int> &records : recordsOf)
            records.clear();
        // A list of the whole table has one row per record: count() leaves out the purged records
        // alone and a load shows none marked deleted, so a narrowed list (or one beside marked
        // records) has fewer rows. A code that one of its rows shows is held by that row's record
        // alone, so the pass may end once every code has a holder, if each is shown by one row.
        // Empty codes and a list that is not the whole table take the whole pass.
        const bool oneHolderEach =
            codeCount > 0 && rows.rowCount() == table.count() && wanted.size() == codeCount
            && std::none_of(codes.begin(), codes.end(), [](std::string_view code) { return code.empty(); });
        std::fill(expected.begin(), expected.end(), oneHolderEach ? 1 : 0);
        mayEnd = [&] {
            findRows();
            return std::all_of(rowsOf.begin(), rowsOf.end(),
                               [](const std::vector<int> &shown) { return shown.size() == 1; });
        };
    }
    if ((!wanted.empty() || !indexed)
        && !findHolders(table, codeField, wanted, expected, indexed ? nullptr : search.passed, mayEnd, recordsOf))
        return std::nullopt;

    findRows();

    SharedCodes shared;
    for (std::size_t code = 0; code < codeCount; ++code) {
        const std::vector<int> &records = recordsOf[code];
        if (records.empty() || (records.size() == 1 && rowsOf[code].size() == 1))
            continue;
        for (const int row : rowsOf[code])
            shared.rows.emplace_back(row, int(code));
        for (const int n : records)
            shared.records.emplace_back(n, int(code));
    }
    std::sort(shared.rows.begin(), shared.rows.end());
    std::sort(shared.records.begin(), shared.records.end());
    bool readAll = true;
    const std::vector<int> settled = settleSharedCodes(table, rows, layout, shared, codeCount, readAll);
    if (!readAll)
        return std::nullopt;
    std::unordered_map<int, int> settledRecordOf; // row -> record
    for (std::size_t i = 0; i < settled.size(); ++i)
        settledRecordOf.emplace(shared.rows[i].first, settled[i]);
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const auto code = std::size_t(codeOfTarget[t]);
        if (const auto at = settledRecordOf.find(targets[t]); at != settledRecordOf.end())
            found[t] = at->second;
        else if (recordsOf[code].size() == 1)
            found[t] = recordsOf[code].front();
    }
    return found;
}

std::vector<int> rowsShowingCodes(const RowStore &rows, int codeColumn, const QSet<QString> &codes)
{
    // The codes' UTF-8 bytes, looked up by view so that no cell is copied.
    std::vector<std::string> texts;
    texts.reserve(std::size_t(codes.size()));
    for (const QString &code : codes)
        texts.push_back(code.toStdString());
    std::unordered_set<std::string_view> keys;
    keys.reserve(texts.size());
    for (const std::string &text : texts)
        keys.insert(text);
    return rowsShowing(rows, codeColumn, keys);
}
