/*
 * Does the table work for deleting the records behind list rows and for writing a new date into
 * them. Both first map each target row to a record number through recordsBehindSomeRows, where a
 * number of 0 or less means the row has no record. Deletion marks each record, then purges once at
 * the end. The batch date change collects the record numbers, sorts them and writes the field in
 * one call. Both results are given per target position or target row, so the caller knows which
 * rows to drop or update.
 */
#include "ledgers/core/detail_record_changes.h"

#include "common/engine/record_table.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/row_records.h"

#include <QDateTime>

#include <algorithm>

std::vector<int> RecordDeletion::removableRows() const
{
    std::vector<int> rows;
    for (std::size_t k = 0; k < fates.size(); ++k) {
        const RowRecordFate fate = fates[k];
        // Deleted rows are always removable. Rows with no record are removable only when nothing
        // failed, so any failure keeps them in the list.
        if (fate == RowRecordFate::Deleted || (fate == RowRecordFate::NoRecord && !failed()))
            rows.push_back(int(k));
    }
    return rows;
}

RecordDeletion deleteRecordsOfRows(RecordTable &table, const RowStore &rows, const DetailListLayout &layout,
                                   const std::vector<int> &targets, const std::function<void(int, int)> &progress)
{
    RecordDeletion result;
    const int total = int(targets.size());
    // Every row starts as Kept, so rows after a failing mark, or after a failed lookup, stay Kept.
    result.fates.assign(std::size_t(total), RowRecordFate::Kept);
    const std::optional<std::vector<int>> records =
        recordsBehindSomeRows(table, rows, layout, targets, {CodeHolders::IndexIfBuilt, {}});
    // The lookup failed: nothing is marked, and every fate stays Kept.
    if (!records) {
        result.error = TableError::Io;
        return result;
    }

    // Record numbers stay valid while only marks are set.
    bool anyMarked = false;
    for (int k = 0; k < total; ++k) {
        const int n = (*records)[std::size_t(k)];
        // A number above zero names a record; anything else means the row has none.
        if (n > 0) {
            const TableError error = table.markDeleted(n);
            if (error != TableError::None) {
                result.error = error;
                // The first failing mark stops the loop; the later rows stay Kept and get no
                // progress call.
                break;
            }
            anyMarked = true;
            result.fates[std::size_t(k)] = RowRecordFate::Deleted;
        } else {
            result.fates[std::size_t(k)] = RowRecordFate::NoRecord;
        }
        // Progress counts targets handled, including rows without a record. For example, it
        // reports (3, 10) after the third of ten.
        if (progress)
            progress(k + 1, total);
    }

    // Only a deletion that marked something needs a purge.
    if (anyMarked) {
        const TableError purge = table.purgeDeleted();
        if (purge != TableError::None) {
            // A mark error already recorded takes precedence over the purge error.
            if (!result.failed())
                result.error = purge;
            // The purge failed, so no record counts as deleted; with the error set, removableRows
            // then returns no rows.
            for (RowRecordFate &fate : result.fates) {
                if (fate == RowRecordFate::Deleted)
                    fate = RowRecordFate::Kept;
            }
        }
    }
    return result;
}

BatchDateChange applyBatchDateToRows(RecordTable &table, QStringView dateField, const RowStore &rows,
                                     const DetailListLayout &layout, const std::vector<int> &targets, QDate date,
                                     int progressStep, const std::function<void(int)> &progress)
{
    BatchDateChange change;
    // A negative index means the table has no such field; nothing is read or written.
    const int field = table.fieldIndex(dateField);
    if (field < 0) {
        change.error = TableError::NoSuchField;
        return change;
    }

    // One pass over the codes, for the progress it shows (up to where it ends); the records found
    // are written afterwards, in journalled batches.
    RowRecordSearch search{CodeHolders::OnePass, {}};
    if (progressStep > 0 && progress) {
        search.passed = [&](int first, int count) {
            // j starts at the first multiple of progressStep at or after first. For example, with
            // step 100, first 250 and count 100, j runs from 300 while below 350, so only
            // progress(300) is called.
            for (int j = (first + progressStep - 1) / progressStep * progressStep; j < first + count; j += progressStep)
                progress(j);
        };
    }
    const std::optional<std::vector<int>> recordOf = recordsBehindSomeRows(table, rows, layout, targets, search);
    if (!recordOf) {
        change.error = TableError::Io;
        return change;
    }

    std::vector<int> records;
    for (const int n : *recordOf) {
        if (n > 0)
            records.push_back(n);
    }
    // Ascending order lets the written count pick out a prefix of this list below.
    std::sort(records.begin(), records.end());
    // With no records to write, the change has no error and no rows.
    if (records.empty())
        return change;
    int written = 0;
    // The date is written at midnight.
    change.error = table.writeFieldInRecords(records, field, QDateTime(date, QTime(0, 0)), &written);
    change.recordsWritten = written;
    // Records are written in ascending order: those up to the last one written hold the date.
    const int lastWritten = written > 0 ? records[std::size_t(written - 1)] : 0;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        const int n = (*recordOf)[t];
        if (n > 0 && n <= lastWritten)
            change.rows.push_back(targets[t]);
    }
    // Targets arrive in the caller's order; the rows are returned in ascending order.
    std::sort(change.rows.begin(), change.rows.end());
    return change;
}
