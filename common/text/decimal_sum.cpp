#include "common/text/decimal_sum.h"

#include "common/text/number_text.h"
#include "common/text/number_scan.h"

#include <string>

namespace {

// Significant digits a counter addend may have: 10^18 - 1 still fits in 63 bits.
constexpr qsizetype CountedDigits = 18;

} // namespace

template <typename Text>
void DecimalSum::addNumberAt(const Text &text)
{
    const qsizetype n = text.size();
    const auto at = [&](qsizetype k) { return number_scan::unitAt(text, k); };
    const auto isDigit = [&](qsizetype k) { return at(k) >= u'0' && at(k) <= u'9'; };
    bool negative = false;
    qsizetype i = number_scan::skipBlanksAndSign(text, negative);
    qsizetype whole = i; // first digit of the integer part that is not a leading zero
    while (i < n && isDigit(i))
        ++i;
    const qsizetype wholeEnd = i;
    qsizetype fraction = i;
    qsizetype fractionEnd = i;
    if (i < n && at(i) == u'.') {
        fraction = ++i;
        while (i < n && isDigit(i))
            ++i;
        fractionEnd = i;
    }
    while (whole < wholeEnd && at(whole) == u'0')
        ++whole;
    while (fractionEnd > fraction && at(fractionEnd - 1) == u'0')
        --fractionEnd;
    const qsizetype scale = fractionEnd - fraction;
    const qsizetype digits = (wholeEnd - whole) + scale;
    if (digits == 0)
        return; // no number, or zero
    if (digits <= CountedDigits && scale < CountedScales) {
        std::int64_t units = 0;
        for (qsizetype k = whole; k < wholeEnd; ++k)
            units = units * 10 + (at(k) - u'0');
        for (qsizetype k = fraction; k < fractionEnd; ++k)
            units = units * 10 + (at(k) - u'0');
        m_counters[std::size_t(scale)] += negative ? -units : units;
        m_countersUsed |= std::uint32_t(1) << scale;
        return;
    }
    std::string ascii;
    ascii.reserve(std::size_t(digits));
    for (qsizetype k = whole; k < wholeEnd; ++k)
        ascii.push_back(char(at(k)));
    for (qsizetype k = fraction; k < fractionEnd; ++k)
        ascii.push_back(char(at(k)));
    m_long.add(ExactDecimal::fromDigits(negative, ascii, int(scale)));
}

void DecimalSum::addText(QStringView text)
{
    addNumberAt(text);
}

void DecimalSum::addText(QByteArrayView gbk)
{
    addNumberAt(gbk);
}

void DecimalSum::add(const DecimalSum &other)
{
    for (int s = 0; s < CountedScales; ++s)
        m_counters[std::size_t(s)] += other.m_counters[std::size_t(s)];
    m_countersUsed |= other.m_countersUsed;
    m_long.add(other.m_long);
}

ExactDecimal DecimalSum::total() const
{
    ExactDecimal sum = m_long;
    for (int s = 0; s < CountedScales; ++s) {
        if (m_countersUsed & (std::uint32_t(1) << s))
            sum.add(ExactDecimal::fromUnits(m_counters[std::size_t(s)], s));
    }
    return sum;
}

double DecimalSum::value() const
{
    return numberFromText(text());
}
