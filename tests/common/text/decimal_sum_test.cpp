#include "common/text/decimal_sum.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QStringList repeated(int times, const QString &text)
{
    QStringList out;
    for (int i = 0; i < times; ++i)
        out.append(text);
    return out;
}

// Every expected figure below was worked out by hand as decimal arithmetic.
struct Case {
    const char *name;
    QStringList texts;
    QString exact;   // the sum without trailing zeros
    QString integer; // its integer part, cut toward zero
};

std::vector<Case> cases()
{
    return {
        {"fifteen sales of 8.2", repeated(15, "8.2"), "123", "123"},
        {"a hundred sales of 0.29", repeated(100, "0.29"), "29", "29"},
        {"the two together", repeated(15, "8.2") + repeated(100, "0.29"), "152", "152"},
        {"three tenths", repeated(3, "0.1"), "0.3", "0"},
        {"two halves", {"10.5", "10.5"}, "21", "21"},
        {"just below a whole number", {"122.99", "0.009"}, "122.999", "122"},
        {"a negative fraction cuts toward zero", {"-0.5"}, "-0.5", "0"},
        {"a negative sum cuts toward zero", {"-3.5", "-0.25"}, "-3.75", "-3"},
        {"signs cancel to zero", repeated(15, "-8.2") + QStringList{"123"}, "0", "0"},
        {"the number where numberFromText finds it",
         {"  12.5双", "+.5", "5.", "\t-1", "abc", "", "-", ".", "1e5", "0.10", "007"}, "25.1", "25"},
        {"eighteen digits, then a carry", {"999999999999999999", "1"}, "1000000000000000000", "1000000000000000000"},
        {"nineteen and more digits", {"1234567890123456789", "98765432109876543210.5", "-0.5"},
         "99999999999999999999", "99999999999999999999"},
        {"twenty-one decimals", {"0.000000000000000000001", "1"}, "1.000000000000000000001", "1"},
        {"long and short texts meet", {"99999999999999999999.9", "0.1"}, "100000000000000000000",
         "100000000000000000000"},
        {"a long negative exceeds the rest", {"5.25", "-1000000000000000000000.000000001"},
         "-999999999999999999994.750000001", "-999999999999999999994"},
        {"forty digits and a half", {"1361129467683753853853498429727072845824", "-1361129467683753853853498429727072845823.5"},
         "0.5", "0"},
        {"nothing", {}, "0", "0"},
        // Beyond what the 128-bit counter holds at its scale: the rest goes on exactly.
        {"a finer scale after a large counter", repeated(20000, "99999999999999999") + QStringList{"0.00000000000000001"},
         "1999999999999999980000.00000000000000001", "1999999999999999980000"},
        {"a large counter at a fine scale", QStringList{"0.00000000000000001"} + repeated(20000, "99999999999999999"),
         "1999999999999999980000.00000000000000001", "1999999999999999980000"},
        {"large negatives at a fine scale", QStringList{"-0.00000000000000001"} + repeated(20000, "-99999999999999999")
             + QStringList{"0.5"},
         "-1999999999999999979999.50000000000000001", "-1999999999999999979999"},
    };
}

TEST(DecimalSum, AddsNumberTextsExactly)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        DecimalSum fromText;
        DecimalSum fromBytes;
        for (const QString &text : c.texts) {
            fromText.addText(QStringView(text));
            const QByteArray bytes = text.toLatin1();
            fromBytes.addText(QByteArrayView(bytes));
        }
        EXPECT_EQ(fromText.text(), c.exact);
        EXPECT_EQ(fromText.integerText(), c.integer);
        EXPECT_EQ(fromBytes.text(), c.exact);
        EXPECT_EQ(fromText.value(), c.exact.toDouble());
    }
}

TEST(DecimalSum, SumsOfPartsMergeIntoTheWhole)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const qsizetype step = std::max<qsizetype>(1, c.texts.size() / 20);
        for (qsizetype cut = 0; cut <= c.texts.size(); cut += step) {
            DecimalSum first, second;
            for (qsizetype i = 0; i < c.texts.size(); ++i)
                (i < cut ? first : second).addText(QStringView(c.texts[i]));
            second.add(first);
            EXPECT_EQ(second.text(), c.exact) << "cut at " << cut;
        }
    }
}

// A list keeps a term per cell and sums the terms; a long one stands for its text.
TEST(DecimalSum, TermsAddAsTheirTexts)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        DecimalSum sum;
        for (const QString &text : c.texts) {
            const DecimalTerm term = DecimalTerm::read(QStringView(text));
            const QByteArray bytes = text.toLatin1();
            EXPECT_EQ(DecimalTerm::read(QByteArrayView(bytes)), term);
            if (term.isLong())
                sum.addText(QStringView(text));
            else
                sum.add(term);
        }
        EXPECT_EQ(sum.text(), c.exact);
    }
    struct Term {
        const char *text;
        bool isLong;
        qint64 units;
        int scale;
    };
    const Term terms[] = {
        {"8.2", false, 82, 1},
        {" -0.0500元", false, -5, 2},
        {"abc", false, 0, 0},
        {"12345678901234567", false, 12345678901234567, 0},
        {"-0.99999999999999999", false, -99999999999999999, 17},
        {"123456789012345678", true, 0, 0},
        {"0.000000000000000001", true, 0, 0},
        {"1234567890123456.78", true, 0, 0},
        {"1.50000000000000000000", false, 15, 1},      // trailing zeros are no digits
        {"12345678901234567.000", false, 12345678901234567, 0},
        {"-00012.3400件", false, -1234, 2},             // nor leading ones
        {"0.00000000000000001", false, 1, 17},
        {"7.", false, 7, 0},
        {".", false, 0, 0},
    };
    for (const Term &t : terms) {
        SCOPED_TRACE(t.text);
        const DecimalTerm term = DecimalTerm::read(QString::fromUtf8(t.text));
        EXPECT_EQ(term.isLong(), t.isLong);
        if (!t.isLong) {
            EXPECT_EQ(term.units(), t.units);
            EXPECT_EQ(term.scale(), t.scale);
        }
    }
    EXPECT_EQ(DecimalTerm{}, DecimalTerm::read(u"0.000"));
}

TEST(DecimalSum, WholePartsCutEachTextTowardZero)
{
    DecimalSum sum;
    for (const QString &text : {u"3.9"_s, u"-2.5"_s, u"abc"_s, u"12双"_s, u"0.99"_s, u"12345678901234567890.9"_s})
        sum.addWholePart(text);
    EXPECT_EQ(sum.text(), "12345678901234567903");
}

TEST(DecimalSum, GbkTextAroundTheNumberIsNotRead)
{
    DecimalSum sum;
    const QByteArray gbk("8.2\xcb\xab"); // "8.2双" in GBK
    for (int i = 0; i < 15; ++i)
        sum.addText(QByteArrayView(gbk));
    EXPECT_EQ(sum.integerText(), "123");
}

} // namespace
