/*
 * Builds the column layouts of the purchase and sales detail lists, with each column's header and
 * field, the quantity, amount and code columns, and the columns offered in the show-column
 * entries. Both layouts are made once and shared. filledColumns tells which columns a sales load
 * in fast mode leaves unread.
 */
#include "ledgers/core/detail_list_layout.h"

namespace {

// Sizes 35..41 are the common ones; the other size columns start hidden.
constexpr int FirstCommonSize = 35;
constexpr int LastCommonSize = 41;
// The fast sales mode reads only these sizes.
constexpr int FirstFastSize = 35;
constexpr int LastFastSize = 42;

DetailListLayout makePurchaseLayout()
{
    DetailListLayout layout;
    layout.side = LedgerSide::Purchase;
    layout.list.table = TableId::PurchaseDetail;
    layout.list.columns = {
        {QStringLiteral("时间日期"), fields::PurchaseDate.toString()},
        {QStringLiteral("厂商地址"), fields::Party.toString()},
        {QStringLiteral("配送物品"), fields::Item.toString()},
        {QStringLiteral("单价"), fields::UnitPrice.toString()},
        {QStringLiteral("物品数量"), fields::Quantity.toString()},
        {QStringLiteral("物品总额"), fields::Amount.toString()},
        {QStringLiteral("单位"), fields::Unit.toString()},
        {QStringLiteral("发票单号"), fields::InvoiceNumber.toString()},
        {QStringLiteral("联系方式"), fields::Contact.toString()},
        {QStringLiteral("备注"), fields::Remark.toString()},
        {QStringLiteral("系统编码"), fields::SystemCode.toString()},
    };
    // These indexes follow the order of the list above: 物品数量 is fourth from zero, 物品总额 fifth, and
    // 系统编码 last.
    layout.quantityColumn = 4;
    layout.amountColumn = 5;
    layout.codeColumn = 10;
    // All eleven purchase columns, sizes absent on this side, appear in the show-column entries.
    for (int column = 0; column < layout.columnCount(); ++column)
        layout.showColumnEntries.push_back(column);
    return layout;
}

DetailListLayout makeSalesLayout()
{
    DetailListLayout layout;
    layout.side = LedgerSide::Sales;
    layout.list.table = TableId::SalesDetail;
    auto &columns = layout.list.columns;
    columns = {
        {QStringLiteral("时间日期"), fields::OrderDate.toString()},
        {QStringLiteral("厂商地址"), fields::Party.toString()},
        {QStringLiteral("配送物品"), fields::Item.toString()},
        {QStringLiteral("单价"), fields::UnitPrice.toString()},
    };
    for (int size = FirstSize; size <= LastSize; ++size) {
        const bool common = size >= FirstCommonSize && size <= LastCommonSize;
        // The third value is 50 for sizes 35..41 and 0 for the rest, which start hidden.
        columns.push_back({QString::number(size), sizeFieldName(size), common ? 50 : 0});
    }
    // Read before the pushes below, the count is 4 plus the number of size columns, so it is the
    // index 物品总数 gets.
    const int quantity = layout.list.columnCount();
    columns.push_back({QStringLiteral("物品总数"), fields::Quantity.toString()});
    columns.push_back({QStringLiteral("物品总额"), fields::Amount.toString()});
    columns.push_back({QStringLiteral("单位"), fields::Unit.toString()});
    columns.push_back({QStringLiteral("发票单号"), fields::InvoiceNumber.toString()});
    columns.push_back({QStringLiteral("联系方式"), fields::Contact.toString()});
    columns.push_back({QStringLiteral("备注"), fields::Remark.toString()});
    columns.push_back({QStringLiteral("系统编码"), fields::SystemCode.toString()});
    layout.quantityColumn = quantity;
    layout.amountColumn = quantity + 1;
    layout.codeColumn = layout.list.columnCount() - 1;
    // The size columns are left out of the entries. Only the four leading columns and those from
    // the quantity on are offered.
    layout.showColumnEntries = {0, 1, 2, 3};
    for (int column = quantity; column < layout.list.columnCount(); ++column)
        layout.showColumnEntries.push_back(column);
    return layout;
}

} // namespace

std::vector<bool> DetailListLayout::filledColumns(SalesLoadMode mode) const
{
    std::vector<bool> filled(std::size_t(columnCount()), true);
    // In fast mode only sizes 35..42 stay filled. In normal mode, and on the purchase side, every
    // column is filled.
    if (side == LedgerSide::Sales && mode == SalesLoadMode::Fast) {
        for (int size = FirstSize; size <= LastSize; ++size) {
            if (size < FirstFastSize || size > LastFastSize)
                filled[std::size_t(salesSizeColumn(size))] = false;
        }
    }
    return filled;
}

const DetailListLayout &detailListLayout(LedgerSide side)
{
    // Function-local statics are built once on first use, and later calls return references to the
    // same two layouts.
    static const DetailListLayout purchase = makePurchaseLayout();
    static const DetailListLayout sales = makeSalesLayout();
    return side == LedgerSide::Sales ? sales : purchase;
}
