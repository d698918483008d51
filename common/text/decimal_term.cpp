#include "common/text/decimal_term.h"

#include "common/text/number_scan.h"

template <typename Text>
DecimalTerm DecimalTerm::readText(const Text &text)
{
    const number_scan::NumberDigits d = number_scan::numberDigits(text);
    if (d.digitCount() > MaxDigits)
        return DecimalTerm(LongCode);
    std::int64_t units = number_scan::digitUnits(text, d);
    if (d.negative)
        units = -units;
    // Shifted as unsigned: the sign comes back with the arithmetic shift of units().
    return DecimalTerm((std::uint64_t(units) << ScaleBits) | std::uint64_t(d.scale()));
}

DecimalTerm DecimalTerm::read(QStringView text)
{
    return readText(text);
}

DecimalTerm DecimalTerm::read(QByteArrayView bytes)
{
    return readText(bytes);
}
