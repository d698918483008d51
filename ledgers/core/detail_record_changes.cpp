#include "ledgers/core/detail_record_changes.h"

#include "common/engine/record_table.h"
#include "common/lists/parallel_parts.h"
#include "common/store/table_catalog.h"
#include "common/text/gbk.h"

#include <QDateTime>

#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace {

std::string_view bytesOf(QByteArrayView bytes)
{
    return {bytes.data(), std::size_t(bytes.size())};
}

// The stored form of a code as a text field reads back: GBK up to the first zero byte.
std::optional<std::string> storedKey(QStringView code)
{
    const std::optional<QByteArray> encoded = gbk::encode(code);
    if (!encoded)
        return std::nullopt;
    const qsizetype zero = encoded->indexOf('\0');
    return std::string(encoded->constData(), std::size_t(zero < 0 ? encoded->size() : zero));
}

// Calls found(record number, entry of `wanted`) for every record of `run` not marked deleted
// whose text in `field` is a key of `wanted`, in record order.
template <typename Wanted, typename Found>
void forEachWantedRecord(const RecordRun &run, int field, const Wanted &wanted, Found &&found)
{
    std::string key;
    for (int i = 0; i < run.count(); ++i) {
        const Record record = run.record(i);
        if (record.isDeleted())
            continue;
        key.assign(bytesOf(record.rawText(field)));
        if (const auto it = wanted.find(key); it != wanted.end())
            found(run.first() + i, *it);
    }
}

} // namespace

std::vector<int> RecordDeletion::removableRows() const
{
    std::vector<int> rows;
    for (std::size_t k = 0; k < fates.size(); ++k) {
        const RowRecordFate fate = fates[k];
        if (fate == RowRecordFate::Deleted || (fate == RowRecordFate::NoRecord && !failed()))
            rows.push_back(int(k));
    }
    return rows;
}

RecordDeletion deleteRecordsByCode(RecordTable &table, const QStringList &codes,
                                   const std::function<void(int, int)> &progress)
{
    RecordDeletion result;
    const int total = int(codes.size());
    result.fates.assign(std::size_t(total), RowRecordFate::Kept);
    const int field = table.fieldIndex(fields::SystemCode);
    if (field < 0) {
        result.error = TableError::NoSuchField;
        return result;
    }

    // Each stored key and how many records it is to take: a code given twice takes the first
    // two records holding it.
    std::vector<const std::string *> keyOf(std::size_t(total), nullptr);
    std::unordered_map<std::string, int> wanted;
    for (int k = 0; k < total; ++k) {
        if (const std::optional<std::string> key = storedKey(codes[k]))
            keyOf[std::size_t(k)] = &wanted.try_emplace(*key, 0).first->first;
    }
    for (const std::string *key : keyOf) {
        if (key)
            ++wanted[*key];
    }

    // The first holders of every key, in record order, found in one pass that reads the codes
    // only and ends once every key has all the holders it is to take. Records marked by an
    // earlier, unfinished deletion no longer count.
    using Matches = std::vector<std::pair<int, const std::string *>>;
    std::unordered_map<const std::string *, std::vector<int>> holders;
    std::size_t keysShort = wanted.size(); // keys still short of holders
    const bool complete = wanted.empty()
        || table.scanParallelInOrder<Matches>(
            ScanFields::only({field}),
            [&](const RecordRun &run, Matches &matches) {
                forEachWantedRecord(run, field, wanted, [&matches](int n, const auto &entry) {
                    matches.emplace_back(n, &entry.first);
                });
            },
            [&](const Matches &matches) {
                for (const auto &[n, key] : matches) {
                    std::vector<int> &found = holders[key];
                    const int taking = wanted.at(*key);
                    if (int(found.size()) < taking) {
                        found.push_back(n);
                        if (int(found.size()) == taking)
                            --keysShort;
                    }
                }
                return keysShort > 0; // the records after these cannot be first holders
            });
    if (!complete) {
        result.error = TableError::Io;
        return result;
    }

    std::unordered_map<const std::string *, std::size_t> taken;
    bool anyMarked = false;
    for (int k = 0; k < total; ++k) {
        const std::string *key = keyOf[std::size_t(k)];
        int n = 0;
        if (key) {
            const std::vector<int> &found = holders[key];
            std::size_t &next = taken[key];
            if (next < found.size())
                n = found[next++];
        }
        if (n > 0) {
            const TableError error = table.markDeleted(n);
            if (error != TableError::None) {
                result.error = error;
                break;
            }
            anyMarked = true;
            result.fates[std::size_t(k)] = RowRecordFate::Deleted;
        } else {
            result.fates[std::size_t(k)] = RowRecordFate::NoRecord;
        }
        if (progress)
            progress(k + 1, total);
    }

    if (anyMarked) {
        const TableError purge = table.purgeDeleted();
        if (purge != TableError::None) {
            if (!result.failed())
                result.error = purge;
            for (RowRecordFate &fate : result.fates) {
                if (fate == RowRecordFate::Deleted)
                    fate = RowRecordFate::Kept;
            }
        }
    }
    return result;
}

BatchDateResult applyBatchDate(RecordTable &table, QStringView dateField, const QStringList &codes, QDate date,
                               int progressStep, const std::function<void(int)> &progress)
{
    BatchDateResult result;
    const int field = table.fieldIndex(dateField);
    const int codeField = table.fieldIndex(fields::SystemCode);
    if (field < 0 || codeField < 0) {
        result.error = TableError::NoSuchField;
        return result;
    }

    // Stored key -> the code as the rows show it.
    std::unordered_map<std::string, QString> wanted;
    for (const QString &code : codes) {
        if (const std::optional<std::string> key = storedKey(code))
            wanted.emplace(*key, code);
    }

    // Only the codes are read, on the scan's reader threads; the records found are written
    // afterwards, in journalled batches.
    struct RunMatches {
        int first = 0;
        int count = 0;
        std::vector<std::pair<int, const QString *>> matches; // record, the code as the rows show it
    };
    std::vector<int> records;
    std::vector<const QString *> codeOf; // per record found
    std::unordered_map<const QString *, int> pending; // records still to write, per code
    const bool complete = table.scanParallelInOrder<RunMatches>(
        ScanFields::only({codeField}),
        [&](const RecordRun &run, RunMatches &found) {
            found.first = run.first();
            found.count = run.count();
            if (wanted.empty())
                return;
            forEachWantedRecord(run, codeField, wanted, [&found](int n, const auto &entry) {
                found.matches.emplace_back(n, &entry.second);
            });
        },
        [&](const RunMatches &found) {
            if (progressStep > 0 && progress) {
                for (int j = (found.first + progressStep - 1) / progressStep * progressStep; j < found.first + found.count;
                     j += progressStep)
                    progress(j);
            }
            for (const auto &[n, code] : found.matches) {
                records.push_back(n);
                codeOf.push_back(code);
                ++pending[code];
            }
        });
    if (!complete) {
        result.error = TableError::Io;
        return result;
    }

    if (records.empty())
        return result;
    int written = 0;
    result.error = table.writeFieldInRecords(records, field, QDateTime(date, QTime(0, 0)), &written);
    result.recordsWritten = written;
    for (int k = 0; k < written; ++k) {
        if (--pending[codeOf[std::size_t(k)]] == 0)
            result.writtenCodes.insert(*codeOf[std::size_t(k)]);
    }
    return result;
}

std::vector<int> rowsShowingCodes(const RowStore &rows, int codeColumn, const QSet<QString> &codes)
{
    std::vector<int> found;
    if (codes.isEmpty())
        return found;
    // The codes' UTF-8 bytes, looked up by view so that no cell is copied.
    std::vector<std::string> texts;
    texts.reserve(std::size_t(codes.size()));
    for (const QString &code : codes)
        texts.push_back(code.toStdString());
    std::unordered_set<std::string_view> keys;
    keys.reserve(texts.size());
    for (const std::string &text : texts)
        keys.insert(text);
    // Slices of the rows side by side, joined in row order.
    constexpr std::size_t MinRowsPerSlice = 50000;
    const auto rowCount = std::size_t(rows.rowCount());
    const int slices = partsFor(rowCount, MinRowsPerSlice);
    std::vector<std::vector<int>> perSlice(static_cast<std::size_t>(slices));
    runInParts(rowCount, slices, [&](int slice, std::size_t first, std::size_t end) {
        for (auto r = int(first); r < int(end); ++r) {
            if (keys.contains(bytesOf(rows.cellUtf8(r, codeColumn))))
                perSlice[std::size_t(slice)].push_back(r);
        }
    });
    for (const std::vector<int> &part : perSlice)
        found.insert(found.end(), part.begin(), part.end());
    return found;
}

BatchDateChange applyBatchDateToRows(RecordTable &table, QStringView dateField, const QStringList &codes, QDate date,
                                     const RowStore &rows, int codeColumn, int progressStep,
                                     const std::function<void(int)> &progress)
{
    const QSet<QString> wanted(codes.begin(), codes.end());
    BatchDateChange change;
    {
        std::jthread finder;
        try {
            finder = std::jthread([&] { change.rows = rowsShowingCodes(rows, codeColumn, wanted); });
        } catch (const std::system_error &) {
            change.rows = rowsShowingCodes(rows, codeColumn, wanted); // no thread to be had
        }
        change.result = applyBatchDate(table, dateField, codes, date, progressStep, progress);
    } // joins the finder
    // A code whose records were not all written keeps its rows' date.
    if (change.result.writtenCodes.size() != wanted.size()) {
        std::erase_if(change.rows, [&](int r) {
            return !change.result.writtenCodes.contains(QString::fromUtf8(rows.cellUtf8(r, codeColumn)));
        });
    }
    return change;
}

QStringList columnTexts(const RowStore &rows, int column, const std::vector<int> &rowIndexes)
{
    QStringList texts;
    texts.reserve(qsizetype(rowIndexes.size()));
    for (const int r : rowIndexes)
        texts.append(rows.cell(r, column));
    return texts;
}
