#pragma once

#include "common/lists/row_store.h"

#include <QStringList>

#include <vector>

// Every row of `rows` as its texts, for comparing whole lists in one assertion.
inline std::vector<QStringList> rowsOf(const RowStore &rows)
{
    std::vector<QStringList> out;
    out.reserve(std::size_t(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row)
        out.push_back(rows.row(row));
    return out;
}
