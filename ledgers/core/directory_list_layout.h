#pragma once

#include "common/store/ledger_side.h"
#include "common/store/table_catalog.h"
#include "ledgers/core/record_list_layout.h"

// The supplier directory (over 进货目录) and the customer directory (over 销售目录): six columns
// titled after the fields of a directory record, in field order. Columns 0..4 are the entry's
// DirectoryEntryKey; column 5 holds its 系统编码, by which the entry's record is found again.
namespace directory_columns {
inline constexpr int Party = 0;     // 厂商地址
inline constexpr int Item = 1;      // 配送物品
inline constexpr int Price = 2;     // 物品单价
inline constexpr int Unit = 3;      // 物品单位
inline constexpr int Contact = 4;   // 联系方式
inline constexpr int Code = 5;      // 系统编码
inline constexpr int Count = 6;
} // namespace directory_columns

TableId directoryTable(LedgerSide side);
const RecordListLayout &directoryListLayout(LedgerSide side);
