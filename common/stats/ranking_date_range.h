#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The date range of a ranking: two date texts ("2024年3月5日"), both bounds inclusive. A record
// is tested by its 订单时间 written as a date text; a start, end or record date that
// compareDateTexts calls malformed puts the record outside the range.
struct RankingDateRange {
    QString start;
    QString end;

    // The date box's text cut after its first "日" and trimmed, as the range takes it.
    static QString boundFromDateBoxText(QStringView text);

    // Whether the start is earlier than or equal to the record's date. The ledger's range build
    // reports progress only at such records.
    bool startsOnOrBefore(const QDateTime &orderDate) const;
    // Whether the end is later than or equal to the record's date.
    bool endsOnOrAfter(const QDateTime &orderDate) const;
    bool contains(const QDateTime &orderDate) const
    {
        return startsOnOrBefore(orderDate) && endsOnOrAfter(orderDate);
    }
};

// A RankingDateRange read once for a scan of many records. A record's day is then tested by
// comparing its year, month and day with the bounds' numbers instead of writing its date text and
// comparing texts; the answers are those of RankingDateRange for a record of that day at any time.
class RankingDayTest {
public:
    explicit RankingDayTest(const RankingDateRange &range);

    bool startsOnOrBefore(QDate day) const;
    bool endsOnOrAfter(QDate day) const;

private:
    // Nothing for a bound that is no date text, which puts every record outside the range.
    std::optional<std::array<double, 3>> m_start;
    std::optional<std::array<double, 3>> m_end;
};
