#pragma once

#include "common/engine/record_table.h"
#include "common/store/table_catalog.h"

#include <QDate>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

// Sales tables for the lunar tools' tests: one record per (date, party), an invalid date stored as
// the empty date field (day 0 of the file's dates); size 40 holds "7".
inline std::vector<FieldValue> lunarSalesValues(const QDate &date, const QString &party, const QString &code = {})
{
    const TableLayout &layout = tableLayout(TableId::SalesDetail);
    std::vector<FieldValue> values;
    for (const FieldDef &field : layout.fields) {
        if (field.type == FieldType::DateTime)
            values.emplace_back(QDateTime(date, QTime(0, 0), Qt::UTC));
        else if (field.name == fields::SystemCode)
            values.emplace_back(code);
        else if (field.name == fields::Party)
            values.emplace_back(party);
        else if (field.name == sizeFieldName(40))
            values.emplace_back(QStringLiteral("7"));
        else
            values.emplace_back(QString());
    }
    return values;
}

// A new clear sales table at `path` with one record per (date, party, code).
inline std::unique_ptr<RecordTable> makeLunarSalesTable(const QString &path,
                                                        const std::vector<std::tuple<QDate, QString, QString>> &records)
{
    if (RecordTable::create(path, emptyTableTemplate(TableId::SalesDetail), std::nullopt) != TableError::None)
        return nullptr;
    auto table = RecordTable::open(path, QString()).table;
    for (const auto &[date, party, code] : records)
        EXPECT_EQ(table->append(lunarSalesValues(date, party, code)), TableError::None);
    return table;
}
