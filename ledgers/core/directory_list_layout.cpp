#include "ledgers/core/directory_list_layout.h"

namespace {

RecordListLayout makeLayout(TableId table)
{
    RecordListLayout layout;
    layout.table = table;
    for (const QStringView field : {fields::Party, fields::Item, fields::UnitPrice, fields::Unit, fields::Contact,
                                    fields::SystemCode})
        layout.columns.push_back({field.toString(), field.toString()});
    return layout;
}

} // namespace

TableId directoryTable(LedgerSide side)
{
    return side == LedgerSide::Sales ? TableId::SalesDirectory : TableId::PurchaseDirectory;
}

const RecordListLayout &directoryListLayout(LedgerSide side)
{
    static const RecordListLayout purchase = makeLayout(TableId::PurchaseDirectory);
    static const RecordListLayout sales = makeLayout(TableId::SalesDirectory);
    return side == LedgerSide::Sales ? sales : purchase;
}
