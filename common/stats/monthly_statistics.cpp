#include "common/stats/monthly_statistics.h"

#include "common/stats/number_sum.h"
#include "common/stats/sales_figures.h"
#include "common/store/table_catalog.h"
#include "common/text/date_text.h"
#include "common/text/number_text.h"
#include "common/text/number_text_sum.h"

#include <QSet>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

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
    addNumber(month, numberFromText(value));
}

void MonthlyStatistics::addNumber(int month, double number)
{
    if (!isMonth(month))
        return;
    const std::size_t slot = std::size_t(month - 1);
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

namespace {

// What a reader thread finds in one run of records: the (month, value) of every record that
// counts, and the record numbers at which progress is reported.
struct MonthlyRun {
    std::vector<std::pair<int, double>> values;
    std::vector<int> progress;
};

// The date of a record's 订单时间, worked out once per stored value within a run (the records of
// one day follow each other).
class OrderDates {
public:
    explicit OrderDates(int field) : m_field(field) {}

    QDate of(const Record &record)
    {
        const quint64 bits = record.rawDateTime(m_field);
        auto found = m_dates.find(bits);
        if (found == m_dates.end())
            found = m_dates.emplace(bits, record.dateTime(m_field).date()).first;
        return found->second;
    }

private:
    int m_field;
    std::unordered_map<quint64, QDate> m_dates;
};

// Reads every record of `salesDetail` on the reader threads: `counts(record, date)` says whether
// a record not marked deleted adds its value, and `reportsAll` whether every 5th record number
// is a progress step (else none is). Hands each run's findings to `take` in record order. False
// when the scan did not read every record unchanged.
template <typename Counts, typename Take>
bool readMonthsInParallel(const RecordTable &salesDetail, int dateField, int valueField, bool reportsAll,
                          Counts counts, Take take)
{
    std::vector<int> asked{dateField};
    if (valueField >= 0)
        asked.push_back(valueField);
    return salesDetail.scanParallelInOrder<MonthlyRun>(
        ScanFields::only(asked),
        [&](const RecordRun &run, MonthlyRun &result) {
            OrderDates dates(dateField);
            for (int i = 0; i < run.count(); ++i) {
                const Record record = run.record(i);
                const int n = run.first() + i;
                if (!record.isDeleted()) {
                    const QDate day = dates.of(record);
                    if (counts(day))
                        result.values.emplace_back(day.month(), numberFromText(record.rawText(valueField)));
                }
                if (reportsAll && n % 5 == 0)
                    result.progress.push_back(n);
            }
        },
        take);
}

} // namespace

MonthlyStatistics monthlyStatisticsOfTable(const RecordTable &salesDetail, MonthlyMeasure measure)
{
    const SalesFiguresReader fields(salesDetail.layout());
    const int valueField = measure == MonthlyMeasure::Quantity ? fields.quantityField() : fields.amountField();
    MonthlyStatistics statistics(MonthlySumRule::ExactSums);
    if (fields.orderDateField() >= 0
        && readMonthsInParallel(salesDetail, fields.orderDateField(), valueField, false,
                                [](QDate day) { return day.isValid(); },
                                [&](const MonthlyRun &run) {
                                    for (const auto &[month, value] : run.values)
                                        statistics.addNumber(month, value);
                                }))
        return statistics;
    // No 订单时间 (nothing counts), or a read failed or met a change: one pass in record order.
    statistics = MonthlyStatistics(MonthlySumRule::ExactSums);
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
    bool isYear = false;
    const int wanted = year.toInt(&isYear);
    const int dateField = salesDetail.fieldIndex(fields::OrderDate);
    const int valueField = salesDetail.fieldIndex(measure == MonthlyMeasure::Quantity ? fields::Quantity : fields::Amount);
    MonthlyStatistics statistics(MonthlySumRule::CompensatedSums);
    if (dateField >= 0
        && readMonthsInParallel(salesDetail, dateField, valueField, bool(progress),
                                [&](QDate day) { return isYear && day.isValid() && day.year() == wanted; },
                                [&](const MonthlyRun &run) {
                                    for (const auto &[month, value] : run.values)
                                        statistics.addNumber(month, value);
                                    for (const int n : run.progress)
                                        progress(n);
                                }))
        return statistics;
    statistics = MonthlyStatistics(MonthlySumRule::CompensatedSums);
    salesDetail.scan(
        [&](int n, const Record &record) {
            if (isYear && dateField >= 0 && !record.isDeleted()) {
                const QDate day = record.dateTime(dateField).date();
                if (day.isValid() && day.year() == wanted)
                    statistics.add(day.month(), valueField >= 0 ? record.text(valueField) : QString());
            }
            if (n % 5 == 0 && progress)
                progress(n);
            return true;
        },
        ScanFields::only({dateField, valueField}));
    return statistics;
}

QStringList salesYears(const RecordTable &salesDetail)
{
    const int dateField = salesDetail.fieldIndex(fields::OrderDate);
    struct YearsRun {
        std::vector<int> years; // in first-seen order within the run
    };
    QStringList years;
    QSet<int> seen;
    const auto takeYear = [&](int year) {
        if (!seen.contains(year)) {
            seen.insert(year);
            years.append(QString::number(year));
        }
    };
    const bool complete = dateField >= 0
        && salesDetail.scanParallelInOrder<YearsRun>(
            ScanFields::only({dateField}),
            [&](const RecordRun &run, YearsRun &result) {
                OrderDates dates(dateField);
                QSet<int> inRun;
                for (int i = 0; i < run.count(); ++i) {
                    const Record record = run.record(i);
                    if (record.isDeleted())
                        continue;
                    const QDate day = dates.of(record);
                    if (day.isValid() && !inRun.contains(day.year())) {
                        inRun.insert(day.year());
                        result.years.push_back(day.year());
                    }
                }
            },
            [&](const YearsRun &run) {
                for (const int year : run.years)
                    takeYear(year);
            });
    if (complete || dateField < 0)
        return years;
    years.clear();
    seen.clear();
    salesDetail.scan(
        [&](int, const Record &record) {
            const QDateTime orderDate = record.dateTime(dateField);
            if (!record.isDeleted() && orderDate.isValid())
                takeYear(orderDate.date().year());
            return true;
        },
        ScanFields::only({dateField}));
    return years;
}
