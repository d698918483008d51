#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Quantities, prices and amounts are stored and shown as texts. These two functions are the
// only way the program turns them into numbers and back.

// The number at the start of `text` (after leading blanks): an optional sign, digits, an
// optional point and digits; no exponent. A text that starts with no number gives 0
// ("abc" -> 0, "12.5双" -> 12.5, "-3" -> -3, ".5" -> 0.5).
double numberFromText(QStringView text);
// The same read from stored GBK bytes, without decoding them (a number is ASCII, and no byte of a
// two-byte GBK character is an ASCII digit, sign, point or blank).
double numberFromText(QByteArrayView gbk);

// Whether `text`, blanks around it aside, is one whole number as numberFromText reads it: an
// optional sign, digits and an optional point with digits, at least one digit in all ("12",
// "-3", "2.5", ".5", " 7 "). "", "abc", "12双", "1.2.3" and "1e5" are not. For inputs that must
// hold a number, where numberFromText would quietly read 0 or a part of the text.
bool isNumberText(QStringView text);

// Decimal text without exponent, without trailing zeros and without a point for whole numbers
// (3.5, 12, -0.25). Keeps at most 15 significant digits and at most 10 decimals.
QString textFromNumber(double value);

// The integer part of a number, cut toward zero (12.9 -> 12, -12.9 -> -12), kept as a double so
// that a value beyond the 64-bit integers (a typed quantity of twenty nines) keeps its magnitude
// and sign. Not finite gives 0.
double integerPart(double value);

// The integer part of `value` written as a number text ("2.7" -> "2", 1e20 ->
// "100000000000000000000"): what every whole-number figure shows.
QString wholeNumberText(double value);
