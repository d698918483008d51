#include "common/stats/monthly_statistics.h"

#include "common/stats/number_sum.h"
#include "common/stats/sales_figures.h"
#include "common/store/table_catalog.h"
#include "common/text/date_text.h"
#include "common/text/number_text.h"
#include "common/text/number_text_sum.h"

#include <QSet>

#include <algorithm>

namespace {

bool isMonth(int month)
{
    return month >= 1 && month <= MonthlyStatistics::MonthCount;
}

} // namespace

MonthlyStatistics::MonthlyStatistics(MonthlySumRule rule)
    : m_rule(rule)
{
}

void MonthlyStatistics::add(int month, QStringView value)
{
    if (!isMonth(month))
        return;
    const std::size_t slot = std::size_t(month - 1);
    const double number = numberFromText(value);
    if (m_rule == MonthlySumRule::CompensatedSums) {
        m_compensated[slot].add(number);
        m_sums[slot] = m_compensated[slot].value();
    } else {
        m_sums[slot] = addAsNumberTexts(m_sums[slot], number);
    }
    m_touched[slot] = true;
}

bool MonthlyStatistics::hasValues(int month) const
{
    return isMonth(month) && m_touched[std::size_t(month - 1)];
}

double MonthlyStatistics::sum(int month) const
{
    return isMonth(month) ? m_sums[std::size_t(month - 1)] : 0.0;
}

double MonthlyStatistics::largestMonth() const
{
    double largest = 0;
    for (int month = 1; month <= MonthCount; ++month)
        largest = std::max(largest, integerPart(sum(month)));
    return largest;
}

QString MonthlyStatistics::monthText(int month) const
{
    if (m_rule == MonthlySumRule::CompensatedSums && !hasValues(month))
        return QString();
    return wholeNumberText(sum(month));
}

QString MonthlyStatistics::yearText() const
{
    if (m_rule == MonthlySumRule::CompensatedSums) {
        NumberTextSum total;
        for (const double month : m_sums)
            total.add(month);
        return wholeNumberText(total.value());
    }
    double total = 0;
    for (const double month : m_sums)
        total = addAsNumberTexts(total, month);
    return wholeNumberText(total);
}

double MonthlyStatistics::chartValue(int month) const
{
    return numberFromText(textFromNumber(sum(month) / 10000.0));
}

QString MonthlyStatistics::monthName(int month)
{
    static const char16_t *const names[MonthCount] = {u"一月", u"二月", u"三月", u"四月",   u"五月",   u"六月",
                                                      u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};
    return isMonth(month) ? QString::fromUtf16(names[month - 1]) : QString();
}

MonthlyStatistics monthlyStatisticsOfTable(const RecordTable &salesDetail, MonthlyMeasure measure)
{
    MonthlyStatistics statistics(MonthlySumRule::ExactSums);
    forEachSalesRecord(salesDetail, [&](int, const SalesFigures &record) {
        if (!record.orderDate.isValid())
            return;
        statistics.add(record.orderDate.date().month(),
                       measure == MonthlyMeasure::Quantity ? record.quantity : record.amount);
    });
    return statistics;
}

MonthlyStatistics monthlyStatisticsOfYear(const RecordTable &salesDetail, MonthlyMeasure measure, QStringView year,
                                          const std::function<void(int)> &progress)
{
    MonthlyStatistics statistics(MonthlySumRule::CompensatedSums);
    bool isYear = false;
    const int wanted = year.toInt(&isYear);
    const int dateField = salesDetail.fieldIndex(fields::OrderDate);
    const int valueField = salesDetail.fieldIndex(measure == MonthlyMeasure::Quantity ? fields::Quantity : fields::Amount);
    salesDetail.scan([&](int n, const Record &record) {
        if (isYear && dateField >= 0 && !record.isDeleted()) {
            const QDate day = record.dateTime(dateField).date();
            if (day.isValid() && day.year() == wanted)
                statistics.add(day.month(), valueField >= 0 ? record.text(valueField) : QString());
        }
        if (n % 5 == 0 && progress)
            progress(n);
        return true;
    });
    return statistics;
}

QStringList salesYears(const RecordTable &salesDetail)
{
    QStringList years;
    QSet<int> seen;
    const int dateField = salesDetail.fieldIndex(fields::OrderDate);
    salesDetail.scan([&](int, const Record &record) {
        const QDateTime orderDate = record.dateTime(dateField);
        if (!record.isDeleted() && orderDate.isValid() && !seen.contains(orderDate.date().year())) {
            seen.insert(orderDate.date().year());
            years.append(QString::number(orderDate.date().year()));
        }
        return true;
    });
    return years;
}
