#pragma once

#include "common/lists/row_store.h"

// A detail list shaped like the ledger's sales list: 48 columns, mostly short texts and many
// empty cells, dates over two years (about 1,400 rows a day for a million rows), quantities
// and prices from small sets so that sort keys tie a lot. The same seed gives the same rows.
namespace sales_rows {

constexpr int kColumns = 48;
constexpr int kRowNumberColumn = 0; // the row's place in the generated order, as a number text
constexpr int kDateColumn = 1;
constexpr int kCustomerColumn = 3;
constexpr int kQuantityColumn = 8;

RowStore generate(int rows, unsigned seed = 20230517);

// Puts the rows back into generated order, read from kRowNumberColumn.
void restoreGeneratedOrder(RowStore &store);

} // namespace sales_rows
