#include "common/text/number_text.h"

#include <gtest/gtest.h>

#include <limits>

TEST(NumberText, ReadsTheLeadingNumber)
{
    struct Case { const char16_t *text; double value; };
    const Case cases[] = {
        {u"", 0},         {u"abc", 0},     {u"12", 12},       {u"12.5双", 12.5}, {u" 7", 7},
        {u"-3.25", -3.25}, {u"+4", 4},     {u".5", 0.5},      {u"1e5", 1},        {u"0.1", 0.1},
        {u"1,000", 1},    {u"3.", 3},      {u"-", 0},         {u"００", 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(numberFromText(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

TEST(NumberText, WritesWithoutExponentOrTrailingZeros)
{
    struct Case { double value; const char *text; };
    const Case cases[] = {
        {0, "0"},           {3.5, "3.5"},         {12, "12"},       {-0.25, "-0.25"},
        {0.1 + 0.2, "0.3"}, {1e15, "1000000000000000"}, {16777217.0, "16777217"},
        {-0.0, "0"},        {123456.789, "123456.789"}, {2.0 / 3.0, "0.6666666667"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(textFromNumber(c.value).toStdString(), c.text) << c.value;
}

TEST(NumberText, IntegerPartCutsTowardZero)
{
    EXPECT_EQ(integerPart(12.9), 12);
    EXPECT_EQ(integerPart(-12.9), -12);
    EXPECT_EQ(integerPart(12.5), 12);
}

// Whole-number figures of values beyond the 64-bit integers keep their sign and magnitude
// (a cast to qint64 turned 2^63 into -9223372036854775808).
TEST(NumberText, WholeNumberTextOfLargeValues)
{
    struct Case { const char16_t *text; const char *whole; };
    const Case cases[] = {
        {u"2.7", "2"},
        {u"-2.7", "-2"},
        {u"-0.5", "0"},
        {u"9223372036854775807", "9223372036854775808"}, // the nearest double is 2^63
        {u"9223372036854775808", "9223372036854775808"},
        {u"99999999999999999999", "100000000000000000000"},
        {u"-99999999999999999999", "-100000000000000000000"},
        {u"10000000000000000000000.75", "10000000000000000000000"},
        {u"1234567890123456789012345678901234567890", "1234567890123456846996462118072609669120"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(wholeNumberText(numberFromText(text)).toStdString(), c.whole) << text.toStdString();
    }
    EXPECT_EQ(wholeNumberText(std::numeric_limits<double>::infinity()), u"0");
    EXPECT_EQ(wholeNumberText(std::numeric_limits<double>::quiet_NaN()), u"0");
}

// A number input holds one number and nothing else: a text that numberFromText would read as 0
// or as a part of itself is not one.
TEST(NumberText, WholeTextIsANumber)
{
    struct Case { const char16_t *text; bool number; };
    const Case cases[] = {
        {u"12", true},     {u"-3", true},      {u"+4", true},     {u"2.5", true},   {u".5", true},
        {u"3.", true},     {u" 7 ", true},     {u"\t0\r\n", true}, {u"007", true},
        {u"99999999999999999999", true},
        {u"", false},      {u" ", false},      {u"-", false},     {u".", false},    {u"-.", false},
        {u"abc", false},   {u"莞橡胶厂", false}, {u"12双", false},  {u"双12", false}, {u"1.2.3", false},
        {u"1e5", false},   {u"1,000", false},  {u"1 2", false},   {u"--1", false},  {u"１２", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isNumberText(QString::fromUtf16(c.text)), c.number) << QString::fromUtf16(c.text).toStdString();
}
