#pragma once

#include "common/engine/table_error.h"
#include "common/lists/row_store.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

class RecordTable;

// Table work behind the detail lists' deletion and batch date change, done on a worker. Rows are
// tied to records by 系统编码 (the lists' last column).

// --- deletion ------------------------------------------------------------------------------

enum class RowRecordFate : unsigned char {
    Deleted,  // the row's record is gone from the table
    NoRecord, // no record holds the row's code (nothing to delete)
    Kept,     // the record is still there: its deletion failed or was never reached
};

struct RecordDeletion {
    std::vector<RowRecordFate> fates; // one per code given, in the same order
    TableError error = TableError::None;
    bool failed() const { return error != TableError::None; }
    // The positions (into the codes given) of the rows that may leave the list: those whose
    // record is gone and, when nothing failed, those that had none.
    std::vector<int> removableRows() const;
};

// Deletes, for each code in order, the first record from record 1 that holds it and that no
// earlier code of this call deleted (a code given twice deletes two records that share it).
// The records are found in one pass over the table that reads the codes only (whatever the
// number of codes) and ends at the last record it needs, marked, and the table is purged once at
// the end. A failing mark stops the
// deletion there; the records marked before it are still purged. When the purge fails, every
// marked record counts as kept (the marks are purged when the table is next opened).
// progress(k, n) follows each code.
RecordDeletion deleteRecordsByCode(RecordTable &table, const QStringList &codes,
                                   const std::function<void(int, int)> &progress = {});

// --- batch date ----------------------------------------------------------------------------

struct BatchDateResult {
    int recordsWritten = 0;
    // The codes every one of whose records now holds the new date.
    QSet<QString> writtenCodes;
    TableError error = TableError::None;
    bool failed() const { return error != TableError::None; }
};

// Writes `date` at midnight into `dateField` of every record whose 系统编码 equals one of
// `codes`, found in one pass over the table (records sharing a code are all changed) and written
// in journalled batches. Records marked deleted are left alone. progress(j) is called when j is a
// multiple of `progressStep` while the table is read, j counting records from 1. A failing write
// stops there; the records written before it (in record order) are counted.
BatchDateResult applyBatchDate(RecordTable &table, QStringView dateField, const QStringList &codes, QDate date,
                               int progressStep = 0, const std::function<void(int)> &progress = {});

struct BatchDateChange {
    BatchDateResult result;
    // The rows (ascending) of the list that show one of result.writtenCodes.
    std::vector<int> rows;
};

// applyBatchDate(), and meanwhile, on a thread of its own, the rows of `rows` that show the codes:
// the list's half of the change costs no time after the table's. `rows` is only read, and must not
// change until this returns.
BatchDateChange applyBatchDateToRows(RecordTable &table, QStringView dateField, const QStringList &codes, QDate date,
                                     const RowStore &rows, int codeColumn, int progressStep = 0,
                                     const std::function<void(int)> &progress = {});

// The rows (ascending) whose column `codeColumn` holds one of `codes`.
std::vector<int> rowsShowingCodes(const RowStore &rows, int codeColumn, const QSet<QString> &codes);

// The texts of column `column` of the given rows.
QStringList columnTexts(const RowStore &rows, int column, const std::vector<int> &rowIndexes);
