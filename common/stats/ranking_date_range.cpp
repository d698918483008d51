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

namespace {

// The year, month and day that a record of `day` shows in its date text; nothing where that
// text is no date text: an invalid day, or a year that is not four digits (dateText pads years
// below 1000 with zeros, so years 1 to 9999 qualify).
std::optional<std::array<double, 3>> recordDayParts(QDate day)
{
    int year = 0, month = 0, dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);
    if (!day.isValid() || year < 1 || year > 9999)
        return std::nullopt;
    return std::array<double, 3>{double(year), double(month), double(dayOfMonth)};
}

} // namespace

RankingDayTest::RankingDayTest(const RankingDateRange &range)
    : m_start(dateTextParts(range.start)), m_end(dateTextParts(range.end))
{
}

bool RankingDayTest::startsOnOrBefore(QDate day) const
{
    const auto record = recordDayParts(day);
    return m_start && record && *m_start <= *record;
}

bool RankingDayTest::endsOnOrAfter(QDate day) const
{
    const auto record = recordDayParts(day);
    return m_end && record && *m_end >= *record;
}
