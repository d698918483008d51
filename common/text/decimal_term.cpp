#include "common/text/decimal_term.h"

#include "common/text/number_scan.h"

// One pass over the text, as the reads of a million-row list's cells want it; the digits read
// as number_scan::numberDigits finds them (leading zeros of the integer part and trailing zeros
// of the fraction left out).
template <typename Text>
DecimalTerm DecimalTerm::readText(const Text &text)
{
    const qsizetype n = text.size();
    bool negative = false;
    qsizetype i = number_scan::skipBlanksAndSign(text, negative);
    const auto digitAt = [&](qsizetype k) { return unsigned(number_scan::unitAt(text, k)) - unsigned(u'0'); };
    std::int64_t units = 0;
    int wholeDigits = 0; // from the first digit that is not zero
    for (unsigned d; i < n && (d = digitAt(i)) <= 9; ++i) {
        if (units == 0 && d == 0)
            continue;
        if (++wholeDigits > MaxDigits)
            return DecimalTerm(LongCode);
        units = units * 10 + d;
    }
    int scale = 0;
    if (i < n && number_scan::unitAt(text, i) == u'.') {
        int zeros = 0; // fraction zeros not yet taken: they count only before a later digit
        for (unsigned d; ++i < n && (d = digitAt(i)) <= 9;) {
            if (d == 0) {
                ++zeros;
                continue;
            }
            if (wholeDigits + scale + zeros + 1 > MaxDigits)
                return DecimalTerm(LongCode);
            units = units * DecimalPowersOfTen[std::size_t(zeros + 1)] + d;
            scale += zeros + 1;
            zeros = 0;
        }
    }
    if (negative)
        units = -units;
    // Shifted as unsigned: the sign comes back with the arithmetic shift of units().
    return DecimalTerm((std::uint64_t(units) << ScaleBits) | std::uint64_t(scale));
}

DecimalTerm DecimalTerm::read(QStringView text)
{
    return readText(text);
}

DecimalTerm DecimalTerm::read(QByteArrayView bytes)
{
    return readText(bytes);
}
