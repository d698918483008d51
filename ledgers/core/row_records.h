#pragma once

#include "common/lists/row_store.h"
#include "ledgers/core/detail_list_layout.h"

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
