#pragma once

#include "common/text/decimal_term.h"
#include "common/text/exact_decimal.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The exact sum of number texts: the one way every figure of both programs is summed (list
// totals and selections, rankings and their breakdowns, statistics, print totals, order sizes).
// Each text is read where numberFromText reads it (leading blanks, a sign, digits, a point and
// digits; a text with no number adds 0), but as the decimal it spells rather than the nearest
// double: fifteen times "8.2" is exactly 123, where doubles give 122.99999999999999 and a
// whole-number figure of 122.
//
// Cost: a text of at most DecimalTerm::MaxDigits significant digits (every amount and quantity
// the forms write) adds to a 128-bit counter of units of 10^-scale, the finest scale met so far;
// what the counter cannot hold, and longer texts, go to an ExactDecimal. Sums merge exactly, in
// any order, so reader threads can each sum a run.
class DecimalSum {
public:
    // A term that is not long (DecimalTerm::isLong: add its text instead).
    void add(DecimalTerm term)
    {
        // Once the counter stands at the finest scale of the texts, every term is raised to it
        // here (below 10^17 times at most 10^17: no overflow), without a branch on its scale.
        const int scale = term.scale();
        __int128 sum;
        if (scale <= m_scale
            && !__builtin_add_overflow(
                m_units, __int128(term.units()) * DecimalPowersOfTen[std::size_t(m_scale - scale)], &sum)) {
            m_units = sum;
            return;
        }
        addUnits(term.units(), scale);
    }
    void addText(QStringView text);
    // The same from bytes in which a number is ASCII (stored GBK, a list's UTF-8 cells).
    void addText(QByteArrayView bytes);
    // The integer part of the text's number, cut toward zero ("3.9" adds 3, "-2.5" adds -2).
    void addWholePart(QStringView text);
    void add(const DecimalSum &other);

    ExactDecimal total() const;
    // The exact sum without exponent or trailing zeros ("-12.05", "123", "0").
    QString text() const { return total().text(); }
    // The integer part of the exact sum, cut toward zero ("122" for 122.99, "0" for -0.5).
    QString integerText() const { return total().integerText(); }
    // The double that numberFromText reads from text().
    double value() const;

private:
    void addUnits(__int128 units, int scale);
    // Moves the counter into m_long and empties it.
    void spillCounter();
    template <typename Text>
    void addTextAt(const Text &text, bool wholePartOnly);

    __int128 m_units = 0; // units of 10^-m_scale
    int m_scale = 0;
    ExactDecimal m_long;  // what the counter could not take
};
