#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <string>

// What the number readers share: a code unit of the text, and the blanks and sign before the
// digits. The readers take both QStringView and raw GBK bytes: ASCII stands for itself in GBK, and
// no byte of a two-byte character is an ASCII digit, sign, point or blank, so a number reads the
// same from the bytes as from their text.
namespace number_scan {

inline char16_t unitAt(QStringView text, qsizetype i)
{
    return text[i].unicode();
}

inline char16_t unitAt(QByteArrayView text, qsizetype i)
{
    return char16_t(uchar(text[i]));
}

// The index of the first unit after leading blanks (space, tab, CR, LF) and one '+' or '-';
// `negative` tells whether that sign was '-'.
template <typename Text>
qsizetype skipBlanksAndSign(const Text &text, bool &negative)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (unitAt(text, i) == u' ' || unitAt(text, i) == u'\t' || unitAt(text, i) == u'\r'
                     || unitAt(text, i) == u'\n'))
        ++i;
    negative = false;
    if (i < n && (unitAt(text, i) == u'+' || unitAt(text, i) == u'-')) {
        negative = unitAt(text, i) == u'-';
        ++i;
    }
    return i;
}

// Where the digits of the number at the start of a text lie, as numberFromText reads it: the
// integer part without its leading zeros and the fraction without its trailing zeros. Both empty
// for a text without a number, and for zero.
struct NumberDigits {
    bool negative = false;
    qsizetype whole = 0;       // first digit of the integer part
    qsizetype wholeEnd = 0;
    qsizetype fraction = 0;    // first digit after the point
    qsizetype fractionEnd = 0;

    qsizetype scale() const { return fractionEnd - fraction; }
    // The significant digits at most: the integer part's and the fraction's.
    qsizetype digitCount() const { return (wholeEnd - whole) + scale(); }
};

template <typename Text>
NumberDigits numberDigits(const Text &text)
{
    const qsizetype n = text.size();
    const auto isDigit = [&](qsizetype k) { return unitAt(text, k) >= u'0' && unitAt(text, k) <= u'9'; };
    NumberDigits d;
    qsizetype i = skipBlanksAndSign(text, d.negative);
    d.whole = i;
    while (i < n && isDigit(i))
        ++i;
    d.wholeEnd = i;
    d.fraction = d.fractionEnd = i;
    if (i < n && unitAt(text, i) == u'.') {
        d.fraction = ++i;
        while (i < n && isDigit(i))
            ++i;
        d.fractionEnd = i;
    }
    while (d.whole < d.wholeEnd && unitAt(text, d.whole) == u'0')
        ++d.whole;
    while (d.fractionEnd > d.fraction && unitAt(text, d.fractionEnd - 1) == u'0')
        --d.fractionEnd;
    return d;
}

// The value of `d`'s digits as a whole number (the point left out): at most 18 of them.
template <typename Text>
std::int64_t digitUnits(const Text &text, const NumberDigits &d)
{
    std::int64_t units = 0;
    for (qsizetype k = d.whole; k < d.wholeEnd; ++k)
        units = units * 10 + (unitAt(text, k) - u'0');
    for (qsizetype k = d.fraction; k < d.fractionEnd; ++k)
        units = units * 10 + (unitAt(text, k) - u'0');
    return units;
}

// `d`'s digits as ASCII, the point left out.
template <typename Text>
std::string digitString(const Text &text, const NumberDigits &d)
{
    std::string ascii;
    ascii.reserve(std::size_t(d.digitCount()));
    for (qsizetype k = d.whole; k < d.wholeEnd; ++k)
        ascii.push_back(char(unitAt(text, k)));
    for (qsizetype k = d.fraction; k < d.fractionEnd; ++k)
        ascii.push_back(char(unitAt(text, k)));
    return ascii;
}

} // namespace number_scan
