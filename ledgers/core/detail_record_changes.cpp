#include "ledgers/core/detail_record_changes.h"

#include "common/engine/record_table.h"
#include "common/store/system_code.h"
#include "common/store/table_catalog.h"
#include "common/text/gbk.h"

#include <QDateTime>

#include <string>
#include <string_view>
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

// The first record from `from` on that holds `key` in `field` and is not marked deleted, or 0.
int nextLiveHolder(const RecordTable &table, int field, std::string_view key, int from)
{
    int found = 0;
    table.scan(
        [&](int n, const Record &record) {
            if (!record.isDeleted() && bytesOf(record.rawText(field)) == key) {
                found = n;
                return false;
            }
            return true;
        },
        from);
    return found;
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

    // The last record deleted for each code, so that a code given again looks further on.
    std::unordered_map<std::string, int> lastDeleted;
    bool anyMarked = false;
    for (int k = 0; k < total; ++k) {
        const std::optional<std::string> key = storedKey(codes[k]);
        int n = 0;
        if (key) {
            const auto seen = lastDeleted.find(*key);
            if (seen != lastDeleted.end()) {
                n = nextLiveHolder(table, field, *key, seen->second + 1);
            } else {
                n = findRecordBySystemCode(table, codes[k]);
                // A record marked by an earlier, unfinished deletion no longer counts.
                if (n > 0 && table.read(n).isDeleted())
                    n = nextLiveHolder(table, field, *key, n + 1);
            }
        }
        if (n > 0) {
            const TableError error = table.markDeleted(n);
            if (error != TableError::None) {
                result.error = error;
                break;
            }
            anyMarked = true;
            lastDeleted[*key] = n;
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

    struct Match {
        int record;
        const QString *code;
    };
    std::vector<Match> matches;
    std::unordered_map<const QString *, int> pending; // records still to write, per code
    table.scan([&](int n, const Record &record) {
        if (progressStep > 0 && progress && n % progressStep == 0)
            progress(n);
        if (wanted.empty() || record.isDeleted())
            return true;
        const auto it = wanted.find(std::string(bytesOf(record.rawText(codeField))));
        if (it != wanted.end()) {
            matches.push_back({n, &it->second});
            ++pending[&it->second];
        }
        return true;
    });

    const QDateTime midnight(date, QTime(0, 0));
    for (const Match &match : matches) {
        const TableError error = table.writeField(match.record, field, midnight);
        if (error != TableError::None) {
            result.error = error;
            break;
        }
        ++result.recordsWritten;
        if (--pending[match.code] == 0)
            result.writtenCodes.insert(*match.code);
    }
    return result;
}

std::vector<int> rowsShowingCodes(const RowStore &rows, int codeColumn, const QSet<QString> &codes)
{
    std::vector<int> found;
    if (codes.isEmpty())
        return found;
    std::unordered_set<std::string> keys;
    for (const QString &code : codes)
        keys.insert(code.toStdString());
    std::string buffer;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QByteArrayView cell = rows.cellUtf8(r, codeColumn);
        buffer.assign(cell.data(), std::size_t(cell.size()));
        if (keys.contains(buffer))
            found.push_back(r);
    }
    return found;
}

QStringList columnTexts(const RowStore &rows, int column, const std::vector<int> &rowIndexes)
{
    QStringList texts;
    texts.reserve(qsizetype(rowIndexes.size()));
    for (const int r : rowIndexes)
        texts.append(rows.cell(r, column));
    return texts;
}
