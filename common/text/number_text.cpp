#include "common/text/number_text.h"

#include "common/text/number_scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

namespace {

// 10^k. Up to 10^22 every power of ten is a double exactly, which pow() returns too; the table
// spares the call on the hot paths (a million-record ranking reads two million numbers).
double powerOfTen(int k)
{
    static constexpr double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return k < int(std::size(exact)) ? exact[k] : std::pow(10.0, k);
}

// The digits and point of a number text (no sign) read correctly rounded; nothing when the value
// is beyond the doubles.
template <typename Text>
std::optional<double> longNumber(const Text &digits)
{
    std::string ascii;
    ascii.reserve(std::size_t(digits.size()));
    for (qsizetype i = 0; i < digits.size(); ++i)
        ascii.push_back(char(number_scan::unitAt(digits, i)));
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value,
                                              std::chars_format::fixed);
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

// The number at the start of `text`, read from its code units (UTF-16, or bytes where only
// ASCII can take part in a number).
template <typename Text>
double parseNumber(const Text &text)
{
    const qsizetype n = text.size();
    const auto at = [&](qsizetype k) { return number_scan::unitAt(text, k); };
    bool negative = false;
    qsizetype i = number_scan::skipBlanksAndSign(text, negative);
    const qsizetype start = i;
    // Accumulate digits as an integer mantissa and a decimal exponent, so that "0.1" gives the
    // same double as the compiler's 0.1 for all texts of up to 19 digits.
    quint64 mantissa = 0;
    int digits = 0;
    int exponent = 0;
    bool any = false;
    for (; i < n && at(i) >= u'0' && at(i) <= u'9'; ++i) {
        any = true;
        if (digits < 19) {
            mantissa = mantissa * 10 + quint64(at(i) - u'0');
            if (mantissa)
                ++digits;
        } else {
            ++exponent;
        }
    }
    if (i < n && at(i) == u'.') {
        ++i;
        for (; i < n && at(i) >= u'0' && at(i) <= u'9'; ++i) {
            any = true;
            if (digits < 19) {
                mantissa = mantissa * 10 + quint64(at(i) - u'0');
                if (mantissa)
                    ++digits;
                --exponent;
            }
        }
    }
    if (!any)
        return 0.0;
    if (digits >= 19) {
        // Beyond 19 digits the integer mantissa has dropped digits: read the number again,
        // correctly rounded, so that a long text gives the double nearest to it.
        if (const auto exact = longNumber(text.sliced(start, i - start)))
            return negative ? -*exact : *exact;
    }
    double value = double(mantissa);
    if (exponent < 0)
        value /= powerOfTen(-exponent);
    else if (exponent > 0)
        value *= powerOfTen(exponent);
    return negative ? -value : value;
}

} // namespace

double numberFromText(QStringView text)
{
    return parseNumber(text);
}

double numberFromText(QByteArrayView gbk)
{
    return parseNumber(gbk);
}

bool isNumberText(QStringView text)
{
    bool negative = false;
    qsizetype i = number_scan::skipBlanksAndSign(text, negative);
    const qsizetype n = text.size();
    const auto isDigit = [&](qsizetype k) { return text[k] >= u'0' && text[k] <= u'9'; };
    bool digits = false;
    for (; i < n && isDigit(i); ++i)
        digits = true;
    if (i < n && text[i] == u'.') {
        for (++i; i < n && isDigit(i); ++i)
            digits = true;
    }
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    return digits && i == n;
}

QString textFromNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    const int integerDigits = magnitude < 1.0 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    const int decimals = std::clamp(15 - integerDigits, 0, 10);
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

double integerPart(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    return std::trunc(value);
}

QString wholeNumberText(double value)
{
    return textFromNumber(integerPart(value));
}
