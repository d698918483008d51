#pragma once

#include "common/engine/record_table.h"
#include "common/engine/table_layout.h"

#include <QString>

// The sales-detail layout (49 fields, 912-byte records) and a generator of realistic records
// for it, so that the engine is measured on the table the ledger keeps largest.
namespace salesbench {

TableLayout salesDetailLayout();

// One record's values: a day, party, item, price, all 37 size quantities with their sum and
// amount, unit, invoice, contact, remark, 系统编码 `code` and 读取方式.
std::vector<FieldValue> salesDetailValues(int code);

// Writes a new table at `path` holding records 1 .. count, in the clear. False on any error.
bool writeSalesDetailTable(const QString &path, int count);

} // namespace salesbench
