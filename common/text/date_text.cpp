#include "common/text/date_text.h"

#include "common/text/gbk.h"
#include "common/text/number_text.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QDate &oleEpoch()
{
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

} // namespace

QString dateText(QDate date)
{
    return QStringLiteral("%1年%2月%3日").arg(date.year(), 4, 10, QLatin1Char('0')).arg(date.month()).arg(date.day());
}

std::optional<QDateTime> parseDateTimeText(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(\\d{4})\\s*[年/-]\\s*(\\d{1,2})\\s*[月/-]\\s*(\\d{1,2})\\s*日?"
        "(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        time = QTime(m.capturedView(4).toInt(), m.capturedView(5).toInt(),
                     m.hasCaptured(6) ? m.capturedView(6).toInt() : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time, Qt::UTC);
}

std::optional<QDate> parseDateText(QStringView text)
{
    const auto dateTime = parseDateTimeText(text);
    if (!dateTime)
        return std::nullopt;
    return dateTime->date();
}

DateTextComparison compareDateTexts(QStringView first, QStringView second)
{
    DateTextComparison out;
    const auto rewrite = [](QStringView text) {
        QString s = text.toString();
        s.replace(u'年', u'-');
        s.replace(u'月', u'-');
        s.remove(u'日');
        return s;
    };
    out.first = rewrite(first);
    out.second = rewrite(second);

    const QList<QStringView> a = QStringView(out.first).split(u'-');
    const QList<QStringView> b = QStringView(out.second).split(u'-');
    if (a.size() != 3 || b.size() != 3)
        return out;
    for (const auto *parts : {&a, &b}) {
        if (gbk::byteLength((*parts)[0]) != 4 || gbk::byteLength((*parts)[1]) > 2
            || gbk::byteLength((*parts)[2]) > 2)
            return out;
    }
    for (int i = 0; i < 3; ++i) {
        // Read as the lists read numbers: the leading number's integer part, 0 without one.
        const double x = integerPart(numberFromText(a[i]));
        const double y = integerPart(numberFromText(b[i]));
        if (x != y) {
            out.result = x > y ? 1 : 0;
            return out;
        }
    }
    out.result = 2;
    return out;
}

double oleDateFromDateTime(const QDateTime &dateTime)
{
    const qint64 days = oleEpoch().daysTo(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    // For dates before the epoch the OLE format keeps the time as a positive fraction beyond the
    // negative day count.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime dateTimeFromOleDate(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return QDateTime(oleEpoch(), QTime(0, 0), Qt::UTC);
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    qint64 msecs = qint64(std::llround(fraction * 86400000.0));
    QDate date = oleEpoch().addDays(qint64(whole));
    if (msecs >= 86400000) {
        msecs -= 86400000;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)), Qt::UTC);
}
