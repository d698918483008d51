#pragma once

#include "common/store/table_catalog.h"

#include <QString>
#include <QStringList>

#include <vector>

// One column of a list filled from a table: its header title, the table field it shows and its
// width in pixels before the first column fitting (0: hidden until then).
struct ListColumnDef {
    QString title;
    QString field;
    int designWidth = 80;
};

// A list whose rows show one table's records, one row per record, its columns in order.
// A date-time field is shown as a date text; every other field as its text.
struct RecordListLayout {
    TableId table = TableId::SalesDetail;
    std::vector<ListColumnDef> columns;

    int columnCount() const { return int(columns.size()); }
    QStringList titles() const;
};
