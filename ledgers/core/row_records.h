#pragma once

#include "common/lists/row_store.h"
#include "ledgers/core/detail_list_layout.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class RecordTable;

// The record behind each row of a detail list, for work that must act on every row's own record
// rather than on the first record of the row's 系统编码: codes can repeat (a new code is the last
// record's plus one, and an earlier record may hold a larger one) and may be empty.
//
// A row's record holds the code the row shows. When one record holds it and one row shows it,
// that is the row's record. The rows that share a code take its records one each, in row order,
// the first record not yet taken: first the rows that are a record's row as a load builds it,
// then the rows that are what a fast load shows of one (its rarer sizes left out), then the rest
// (a record changed since its row was made). Gives one number (from 1) per row, 0 for a row
// without a record left (every row when the table cannot be read); records marked deleted count
// for none.
//
// Reads the codes of every record once, and whole only the records whose code is shared.
// The table must stay unchanged meanwhile.
std::vector<int> recordsBehindRows(const RecordTable &table, const RowStore &rows, const DetailListLayout &layout);

// How recordsBehindSomeRows() learns which records hold the rows' codes. A pass over the codes
// reads every record, except where the rows number the table's records (the whole list, one row
// per record) and no target's code is empty or shown by another row: each code then has one
// holder, and the pass ends at the last of them.
enum class CodeHolders : unsigned char {
    // From the table's index of 系统编码 (RecordTable::holdersOf), built first when the table has
    // none: a code held once costs a look-up, one held by several records a pass over the codes
    // that ends at the last of them.
    Index,
    // The same when the table has that index; else one pass over the records' codes, which
    // costs less than building the index.
    IndexIfBuilt,
    // One pass over the records' codes, reported through RowRecordSearch::passed.
    OnePass,
};

struct RowRecordSearch {
    CodeHolders holders = CodeHolders::Index;
    // OnePass: called on the calling thread in record order with each stretch of records the pass
    // has read (its first record and how many); not for the records after a pass that ended early.
    std::function<void(int first, int count)> passed;
};

// The records behind `targets` (rows of `rows`, none twice), one per target in its order, 0 for a
// target without one: the same records as recordsBehindRows() gives them. Only the rows showing
// a target's code and the records holding one are looked at; the records are read whole only
// for codes that several records hold or several rows show. Nothing when a record cannot be read,
// so that no row is given a record on a guess.
//
// The table and the rows must stay unchanged meanwhile.
std::optional<std::vector<int>> recordsBehindSomeRows(const RecordTable &table, const RowStore &rows,
                                                      const DetailListLayout &layout, std::span<const int> targets,
                                                      const RowRecordSearch &search = {});

// The rows (ascending) whose column `codeColumn` holds one of `codes`.
std::vector<int> rowsShowingCodes(const RowStore &rows, int codeColumn, const QSet<QString> &codes);
