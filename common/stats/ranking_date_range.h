#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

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
