#include "common/text/decimal_sum.h"

#include "common/text/number_scan.h"
#include "common/text/number_text.h"

namespace {

constexpr __int128 Int128Max = static_cast<__int128>((static_cast<unsigned __int128>(1) << 127) - 1);

// Whether units x 10^step still fits the counter (step 0 .. DecimalTerm::MaxDigits: the scales
// of terms, and so of the counter).
bool fitsRaised(__int128 units, int step)
{
    const __int128 limit = Int128Max / DecimalPowersOfTen[std::size_t(step)];
    return units <= limit && units >= -limit;
}

} // namespace

void DecimalSum::spillCounter()
{
    m_long.add(ExactDecimal::fromUnits(m_units, m_scale));
    m_units = 0;
}

void DecimalSum::addUnits(__int128 units, int scale)
{
    if (units == 0)
        return;
    if (m_units == 0) {
        m_units = units;
        m_scale = scale;
        return;
    }
    if (scale > m_scale) {
        // The counter moves to the finer scale.
        const int step = scale - m_scale;
        if (fitsRaised(m_units, step))
            m_units *= DecimalPowersOfTen[std::size_t(step)];
        else
            spillCounter();
        m_scale = scale;
    } else if (scale < m_scale) {
        const int step = m_scale - scale;
        if (!fitsRaised(units, step)) {
            m_long.add(ExactDecimal::fromUnits(units, scale));
            return;
        }
        units *= DecimalPowersOfTen[std::size_t(step)];
    }
    __int128 sum;
    if (__builtin_add_overflow(m_units, units, &sum)) {
        spillCounter();
        sum = units;
    }
    m_units = sum;
}

template <typename Text>
void DecimalSum::addTextAt(const Text &text, bool wholePartOnly)
{
    if (!wholePartOnly) {
        const DecimalTerm term = DecimalTerm::read(text);
        if (!term.isLong()) {
            add(term);
            return;
        }
    }
    number_scan::NumberDigits d = number_scan::numberDigits(text);
    if (wholePartOnly)
        d.fractionEnd = d.fraction;
    if (d.digitCount() <= DecimalTerm::MaxDigits) {
        const std::int64_t units = number_scan::digitUnits(text, d);
        addUnits(d.negative ? -units : units, int(d.scale()));
        return;
    }
    m_long.add(ExactDecimal::fromDigits(d.negative, number_scan::digitString(text, d), int(d.scale())));
}

void DecimalSum::addText(QStringView text)
{
    addTextAt(text, false);
}

void DecimalSum::addText(QByteArrayView bytes)
{
    addTextAt(bytes, false);
}

void DecimalSum::addWholePart(QStringView text)
{
    addTextAt(text, true);
}

void DecimalSum::add(const DecimalSum &other)
{
    m_long.add(other.m_long);
    addUnits(other.m_units, other.m_scale);
}

ExactDecimal DecimalSum::total() const
{
    ExactDecimal sum = m_long;
    sum.add(ExactDecimal::fromUnits(m_units, m_scale));
    return sum;
}

double DecimalSum::value() const
{
    return numberFromText(text());
}
