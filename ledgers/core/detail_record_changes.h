#pragma once

#include "common/engine/table_error.h"
#include "common/lists/row_store.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

class RecordTable;
struct DetailListLayout;

// Table work behind the detail lists' deletion and batch date change, done on a worker. Each row
// acts on its own record (recordsBehindSomeRows): where several records hold one 系统编码, the
// rows that show it take them one each.

// --- deletion ------------------------------------------------------------------------------

enum class RowRecordFate : unsigned char {
    Deleted,  // the row's record is gone from the table
    NoRecord, // the row has no record (nothing to delete)
    Kept,     // the record is still there: its deletion failed or was never reached
};

struct RecordDeletion {
    std::vector<RowRecordFate> fates; // one per row given, in the same order
    TableError error = TableError::None;
    bool failed() const { return error != TableError::None; }
    // The positions (into the rows given) of the rows that may leave the list: those whose
    // record is gone and, when nothing failed, those that had none.
    std::vector<int> removableRows() const;
};

// Deletes the record behind each of `targets` (rows of `rows`, none twice). The records are found
// through the table's index of 系统编码 when it has one, else in one pass that reads the codes
// only; they are marked, and the table is purged once at the end. A failing mark stops the
// deletion there; the records marked before it are still purged. When the purge fails, every
// marked record counts as kept (the marks are purged when the table is next opened). A record
// that cannot be read leaves every row kept and the table unchanged. progress(k, n) follows each
// row. `rows` must not change meanwhile.
RecordDeletion deleteRecordsOfRows(RecordTable &table, const RowStore &rows, const DetailListLayout &layout,
                                   const std::vector<int> &targets,
                                   const std::function<void(int, int)> &progress = {});

// --- batch date ----------------------------------------------------------------------------

struct BatchDateChange {
    int recordsWritten = 0;
    // The rows given (ascending) whose records now hold the new date.
    std::vector<int> rows;
    TableError error = TableError::None;
    bool failed() const { return error != TableError::None; }
};

// Writes `date` at midnight into `dateField` of the record behind each of `targets` (rows of
// `rows`, none twice), found in one pass over the table's codes and written in journalled
// batches. progress(j) is called when j is a multiple of `progressStep` while the table is read,
// j counting records from 1. A failing write stops there; the records written before it (in
// record order) are counted and their rows given. `rows` must not change meanwhile.
BatchDateChange applyBatchDateToRows(RecordTable &table, QStringView dateField, const RowStore &rows,
                                     const DetailListLayout &layout, const std::vector<int> &targets, QDate date,
                                     int progressStep = 0, const std::function<void(int)> &progress = {});
