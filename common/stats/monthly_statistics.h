#pragma once

#include "common/engine/record_table.h"
#include "common/text/number_text_sum.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>

// Twelve month sums of 物品数量 or 物品总额 of 销售详细.
//
// Both programs take a record's month from its 订单时间 and its value from the record. They differ
// in which records count and how the sums are kept:
//   - the server (MonthlySumRule::ExactSums) counts every record, any year, and keeps each sum as
//     the number text the ledger would write back after every addition (number_sum.h); every
//     month shows a figure ("0" when nothing fell in it);
//   - the ledger (MonthlySumRule::CompensatedSums) counts the records of one year and keeps
//     compensated (Neumaier) sums, so that a million additions lose no unit; a month that no
//     record fell in shows nothing.
// In both, a month shows the integer part of its sum and 全年 the integer part of the sum of the
// twelve exact sums (three months of 0.5 give 0, 0, 0 and 全年 1).
enum class MonthlySumRule { ExactSums, CompensatedSums };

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
    // The same for a value already read with numberFromText.
    void addNumber(int month, double number);

    bool hasValues(int month) const;
    double sum(int month) const;
    // The largest integer part of the twelve sums (the charts' scale follows it).
    double largestMonth() const;
    // The month's figure: the integer part of its sum as text. Under CompensatedSums a month
    // that nothing was added to gives the empty text.
    QString monthText(int month) const;
    // 全年: the integer part of the exact sum of the twelve months, as text.
    QString yearText() const;
    // A month's bar in the ledger's charts: the sum in units of 10000 (万), passed through the
    // number text form; 0 for an empty month.
    double chartValue(int month) const;

    // "一月" .. "十二月".
    static QString monthName(int month);

private:
    MonthlySumRule m_rule;
    std::array<double, MonthCount> m_sums{};
    // Under CompensatedSums the running sums; m_sums holds their values.
    std::array<NumberTextSum, MonthCount> m_compensated{};
    std::array<bool, MonthCount> m_touched{};
};

// The server's statistics: every record of `salesDetail`, its 订单时间's month, its 物品数量 or
// 物品总额. A record whose 订单时间 is no date counts in no month.
MonthlyStatistics monthlyStatisticsOfTable(const RecordTable &salesDetail, MonthlyMeasure measure);

// The ledger's statistics for `year` (the year choice's text): every record of `salesDetail`
// whose 订单时间 year is that text adds its 物品数量 or 物品总额 to the month of its 订单时间. How
// the sales list is sorted or filtered plays no part. A text that is no year matches nothing.
// `progress` is called with the record number at every 5th record of the table, whatever its year.
MonthlyStatistics monthlyStatisticsOfYear(const RecordTable &salesDetail, MonthlyMeasure measure, QStringView year,
                                          const std::function<void(int)> &progress = {});

// The years of 订单时间 as texts, each once, in order of first appearance (the ledger's year
// choice). Records whose 订单时间 is no date are passed over.
QStringList salesYears(const RecordTable &salesDetail);
