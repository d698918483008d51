/*
 * Tests the size-entry helpers and the party filter on fixed inputs. Each table of cases is
 * checked entry by entry, and the case name or input is printed with any failure.
 */
#include "ledgers/core/party_filter.h"
#include "ledgers/core/size_entry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The sum uses the leading whole number of each text, sign included, and ignores the rest. In the
// cases, "12双" counts 12, "3.9" counts 3, " 7" counts 7 and "-2" counts -2.
TEST(SizeEntryTest, SizesSumTheirWholeQuantities)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, QString>> sizes;
        QString sum;
    };
    const Case cases[] = {
        {"all empty", {}, u"0"_s},
        {"first and last size", {{12, u"1"_s}, {48, u"1"_s}}, u"2"_s},
        {"a text without a number counts 0", {{35, u"abc"_s}, {36, u"5"_s}}, u"5"_s},
        {"digits then other characters", {{35, u"12双"_s}, {36, u"3.9"_s}}, u"15"_s},
        {"blanks before the number", {{40, u" 7"_s}, {41, u"-2"_s}}, u"5"_s},
        // Summed exactly: as doubles 9007199254740993 is 9007199254740992.
        {"sixteen digits", {{12, u"9007199254740993"_s}, {13, u"1.9"_s}}, u"9007199254740994"_s},
        {"twenty digits", {{12, u"99999999999999999999.5"_s}, {48, u"1"_s}}, u"100000000000000000000"_s},
    };
    for (const Case &c : cases) {
        // One text per size, filled at index size - FirstSize. Sizes not named in a case stay
        // empty and count 0.
        std::vector<QString> texts(static_cast<std::size_t>(SizeCount));
        for (const auto &[size, text] : c.sizes)
            texts[std::size_t(size - FirstSize)] = text;
        EXPECT_EQ(size_entry::sumText(texts), c.sum) << c.name;
    }
    EXPECT_EQ(size_entry::totalCaption(u"2"), u"总数：2 双");
}

TEST(SizeEntryTest, AssistInputAdvancesAtThreeBytesInTheCommonSizes)
{
    struct Case {
        int size;
        QString text;
        bool advances;
    };
    // In these cases only sizes 35 to 42 advance, and only at exactly three bytes. The two-byte
    // character plus a digit in "双1" makes three. Two or four bytes, or a size outside that span,
    // do not advance.
    const Case cases[] = {
        {36, u"100"_s, true},  {36, u"12"_s, false}, {36, u"1000"_s, false}, {35, u"双1"_s, true},
        {42, u"999"_s, true},  {43, u"100"_s, false}, {34, u"100"_s, false}, {12, u"100"_s, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(size_entry::advancesAfter(c.size, c.text), c.advances) << c.size << " " << c.text.toStdString();

    EXPECT_EQ(size_entry::toggledAssistCaption(size_entry::AssistOnCaption), size_entry::AssistOffCaption);
    EXPECT_EQ(size_entry::toggledAssistCaption(size_entry::AssistOffCaption), size_entry::AssistOnCaption);
    // A caption that is neither known caption counts as off, so toggling it gives the on caption.
    EXPECT_EQ(size_entry::toggledAssistCaption(u"其他"), size_entry::AssistOnCaption);
    EXPECT_FALSE(size_entry::assistIsOn(u"其他"));
}

// Sizes fill four columns of 60 by 20 edits, four sizes to a row. Size 12 starts the first row, 15
// ends it, 36 starts a new row at the left, and 48 sits alone at the start of the last row.
TEST(SizeEntryTest, EditsSitInFourColumnsAscendingRowByRow)
{
    EXPECT_EQ(size_entry::editGeometry(12), QRect(24, 24, 60, 20));
    EXPECT_EQ(size_entry::editGeometry(15), QRect(280, 24, 60, 20));
    EXPECT_EQ(size_entry::editGeometry(35), QRect(280, 203, 60, 20));
    EXPECT_EQ(size_entry::editGeometry(36), QRect(24, 240, 60, 20));
    EXPECT_EQ(size_entry::editGeometry(47), QRect(280, 312, 60, 20));
    EXPECT_EQ(size_entry::editGeometry(48), QRect(24, 347, 60, 20));
    EXPECT_EQ(size_entry::editName(35), u"编辑框35");
}

// classify reports WholeParty when the typed text equals a whole party, here "张三". It reports
// Empty for no text and Partial otherwise. Matching is a case-blind pattern search, so "." matches
// any character, "|" separates alternatives, a pattern that does not compile matches nothing, and
// empty text matches every party.
TEST(PartyFilterTest, TypedTextsFilterThePartiesAsPatterns)
{
    const QStringList parties = {u"张三鞋厂"_s, u"李四鞋业"_s, u"张三"_s, u"Abc贸易"_s, u"a.c商行"_s, u"王五鞋厂"_s};
    struct Case {
        QString typed;
        party_filter::TypedText kind;
        QStringList matches;
    };
    const Case cases[] = {
        {u"鞋"_s, party_filter::TypedText::Partial, {u"张三鞋厂"_s, u"李四鞋业"_s, u"王五鞋厂"_s}},
        {u"张三"_s, party_filter::TypedText::WholeParty, {u"张三鞋厂"_s, u"张三"_s}},
        {u"abc"_s, party_filter::TypedText::Partial, {u"Abc贸易"_s}},  // letters regardless of case
        {u"a.c"_s, party_filter::TypedText::Partial, {u"Abc贸易"_s, u"a.c商行"_s}}, // a typed pattern
        {u"鞋["_s, party_filter::TypedText::Partial, {}},              // does not compile
        {u""_s, party_filter::TypedText::Empty, parties},
        {u"李四|王五"_s, party_filter::TypedText::Partial, {u"李四鞋业"_s, u"王五鞋厂"_s}}, // either name
    };
    for (const Case &c : cases) {
        EXPECT_EQ(party_filter::classify(c.typed, parties), c.kind) << c.typed.toStdString();
        EXPECT_EQ(party_filter::matchingParties(parties, c.typed), c.matches) << c.typed.toStdString();
    }
    // A pattern over the matcher's step limit on one party offers none.
    const QStringList withLongName = parties + QStringList{QString(40, u'a') + u"b#"_s};
    // The nested repetitions run on forty a's before the "b#" of the added name, and the expected
    // result is an empty list.
    EXPECT_EQ(party_filter::matchingParties(withLongName, u"((a+)+)+#"), QStringList{});
    EXPECT_EQ(party_filter::matchingParties(withLongName, u"b#"), QStringList{withLongName.last()});
}

} // namespace
