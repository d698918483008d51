#pragma once

#include "common/engine/record_table.h"
#include "common/lists/row_store.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>

// Twelve month sums of 物品数量 or 物品总额 of 销售详细.
//
// The two programs sum differently:
//   - the server adds exact values (MonthlySumRule::ExactSums) of every record, any year, month
//     and value taken from the record; every month shows a figure ("0" when nothing fell in it)
//     and 全年 is the integer part of the exact sum of the twelve months;
//   - the ledger adds integer parts (MonthlySumRule::IntegerParts) of the records of one year,
//     month and value taken from the sales list row at the record's position; a month that no
//     record fell in shows nothing, and its year figure is the list's total label, not a sum.
enum class MonthlySumRule { ExactSums, IntegerParts };

enum class MonthlyMeasure {
    Quantity, // 物品数量
    Amount,   // 物品总额
};

class MonthlyStatistics {
public:
    static constexpr int MonthCount = 12;

    explicit MonthlyStatistics(MonthlySumRule rule);

    // Adds a value text (number text rules; no number counts 0) to month 1 .. 12. Other months
    // are passed over.
    void add(int month, QStringView value);

    bool hasValues(int month) const;
    double sum(int month) const;
    // The month's figure: the integer part of its sum as text. Under IntegerParts a month that
    // nothing was added to gives the empty text.
    QString monthText(int month) const;
    // 全年: the integer part of the exact sum of the twelve months, as text (server).
    QString yearText() const;
    // A month's bar in the ledger's charts: the sum in units of 10000 (万), 0 for an empty month.
    double chartValue(int month) const;

    // "一月" .. "十二月".
    static QString monthName(int month);

private:
    MonthlySumRule m_rule;
    std::array<double, MonthCount> m_sums{};
    std::array<bool, MonthCount> m_touched{};
};

// The server's statistics: every record of `salesDetail`, its 订单时间's month, its 物品数量 or
// 物品总额. A record whose 订单时间 is no date counts in no month.
MonthlyStatistics monthlyStatisticsOfTable(const RecordTable &salesDetail, MonthlyMeasure measure);

// The ledger's statistics for `year` (the year combo's text): for every record i of
// `salesDetail` whose 订单时间 year is that text, row i - 1 of `salesList` gives the month (its
// date column, read as a date) and the value (`valueColumn`). A missing row adds 0 to no month;
// a row whose date cannot be read counts in no month. `progress` is called with i at every 5th
// record of the table, whatever its year.
MonthlyStatistics monthlyStatisticsOfListRows(const RecordTable &salesDetail, const RowStore &salesList,
                                              QStringView year, int dateColumn, int valueColumn,
                                              const std::function<void(int)> &progress = {});

// The years of 订单时间 as texts, each once, in order of first appearance (the ledger's year
// choice). Records whose 订单时间 is no date are passed over.
QStringList salesYears(const RecordTable &salesDetail);
