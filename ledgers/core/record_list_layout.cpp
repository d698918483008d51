/*
 * Collects the header titles of a record list's columns, in column order.
 */
#include "ledgers/core/record_list_layout.h"

QStringList RecordListLayout::titles() const
{
    QStringList list;
    list.reserve(columnCount());
    for (const ListColumnDef &column : columns)
        list.append(column.title);
    return list;
}
