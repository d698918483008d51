#pragma once

#include "common/store/account_settings.h"
#include "common/store/ledger_side.h"
#include "ledgers/core/record_list_layout.h"

#include <vector>

// The purchase list (11 columns over 进货详细) and the sales list (48 columns over 销售详细):
// the columns, which of them the totals sum, where the record key sits, and which columns the
// 显示列 menu offers.
struct DetailListLayout {
    LedgerSide side = LedgerSide::Sales;
    RecordListLayout list;
    int dateColumn = 0;
    int quantityColumn = 0; // 物品数量
    int amountColumn = 0;   // 物品总额
    int codeColumn = 0;     // 系统编码, the last column
    // Columns that the 显示列 menu can bring back, in menu order; each entry's caption is the
    // column's title. The sales size columns have no entry.
    std::vector<int> showColumnEntries;

    int columnCount() const { return list.columnCount(); }
    const QString &title(int column) const { return list.columns[std::size_t(column)].title; }

    // The columns a load fills in `mode`: all of them, except that the fast sales mode leaves
    // the sizes 12..34 and 43..48 empty. The purchase list ignores the mode.
    std::vector<bool> filledColumns(SalesLoadMode mode) const;
};

const DetailListLayout &detailListLayout(LedgerSide side);

// The sales list's column of shoe size `size` (12..48).
constexpr int salesSizeColumn(int size) { return size - 8; }
