#include "common/stats/ranking_date_range.h"

#include "common/text/date_text.h"

namespace {

// The record's date as the sales list shows it; empty (malformed) for an invalid date-time.
QString recordDateText(const QDateTime &orderDate)
{
    if (!orderDate.isValid())
        return QString();
    return dateText(orderDate.date()).trimmed();
}

} // namespace

QString RankingDateRange::boundFromDateBoxText(QStringView text)
{
    const qsizetype day = text.indexOf(u'日');
    const QStringView cut = day < 0 ? text : text.first(day + 1);
    return cut.trimmed().toString();
}

bool RankingDateRange::startsOnOrBefore(const QDateTime &orderDate) const
{
    const int result = compareDateTexts(start, recordDateText(orderDate)).result;
    return result == 0 || result == 2;
}

bool RankingDateRange::endsOnOrAfter(const QDateTime &orderDate) const
{
    const int result = compareDateTexts(end, recordDateText(orderDate)).result;
    return result == 1 || result == 2;
}
