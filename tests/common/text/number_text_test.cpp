#include "common/text/number_text.h"

#include <gtest/gtest.h>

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
