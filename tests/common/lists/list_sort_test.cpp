/*
 * Pins sortListViewColumn to hand-worked expectations. Each row carries a letter in column 0 and
 * its lower-case copy in column 2, so the labels read back spell the order and expose any row
 * whose cells were separated. Cases cover number, text, date and true/false keys, both directions,
 * ties, the 1e-7 tolerance, unknown key kinds and out-of-range columns. listSortOrder is checked
 * to return the order without moving rows, and compareListTexts to return the right sign for
 * single pairs.
 */
#include "common/lists/list_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows A, B, C, ... with the key in column 1 between a label and a third cell that must travel
// with its row.
RowStore lettered(const std::vector<const char16_t *> &keys)
{
    RowStore store(3);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Labels stay capital letters only for the first 26 rows; the cases here use at most five.
        const QString label(QChar(u'A' + int(i)));
        store.appendRow({label, QString::fromUtf16(keys[i]), label.toLower()});
    }
    return store;
}

std::string labels(const RowStore &store)
{
    std::string out;
    for (int r = 0; r < store.rowCount(); ++r) {
        out += store.cell(r, 0).toStdString();
        // A mismatch here means the sort moved the key or label without the rest of its row.
        EXPECT_EQ(store.cell(r, 2), store.cell(r, 0).toLower()) << "row " << r << " came apart";
    }
    return out;
}

} // namespace

TEST(ListSort, OrdersLikeInsertionIntoASortedList)
{
    struct Case {
        const char *name;
        int keyKind;
        bool ascending;
        bool caseSensitive;
        std::vector<const char16_t *> keys;
        const char *expected;
    };
    // Traced through insertion: for 2, 1, 1 each 1 is at or below the first key and goes to the
    // front, giving C B A. For 5, 5, 5 each 5 is at or above the last key and is appended, giving
    // A B C. The descending cases are the exact reverses.
    const Case cases[] = {
        {"numbers: 9 before 10", SortByNumber, true, false, {u"10", u"9"}, "BA"},
        {"texts: 10 before 9", SortByText, true, false, {u"10", u"9"}, "AB"},
        {"smallest ties come out reversed", SortByNumber, true, false, {u"2", u"1", u"1"}, "CBA"},
        {"descending is the exact reverse", SortByNumber, false, false, {u"2", u"1", u"1"}, "ABC"},
        {"equal keys keep list order", SortByNumber, true, false, {u"5", u"5", u"5"}, "ABC"},
        {"equal keys descending", SortByNumber, false, false, {u"5", u"5", u"5"}, "CBA"},
        {"a tie in the middle goes after the equal key met", SortByNumber, true, false,
         {u"1", u"9", u"5", u"5", u"5"}, "ACEDB"},
        {"within 1e-7 counts as equal", SortByNumber, true, false, {u"0.00000005", u"0"}, "AB"},
        {"beyond 1e-7 does not", SortByNumber, true, false, {u"0.0000002", u"0"}, "BA"},
        {"a text that is no number is 0", SortByNumber, true, false, {u"1", u"abc", u"-1"}, "CBA"},
        {"true/false ascending", SortByTrueFalse, true, false, {u"真", u"假", u"真", u"假"}, "CABD"},
        {"true/false descending", SortByTrueFalse, false, false, {u"真", u"假", u"真", u"假"}, "DBAC"},
        {"only exactly 假 goes last", SortByTrueFalse, true, false, {u"假 ", u"假", u""}, "CAB"},
        {"key kind 7 sorts as text", 7, true, false, {u"10", u"9"}, "AB"},
        {"a negative key kind sorts as text", -1, true, false, {u"10", u"9"}, "AB"},
        {"empty list", SortByNumber, true, false, {}, ""},
        {"dates by day, not by text", SortByDateTime, true, false, {u"2024年3月10日", u"2024年3月9日"}, "BA"},
        {"leading zeros name the same day", SortByDateTime, true, false, {u"2024年03月05日", u"2024年3月5日"}, "AB"},
        {"time of day counts", SortByDateTime, true, false, {u"2024年3月5日 8:30:00", u"2024年3月5日"}, "BA"},
        {"a text that is no date is 0", SortByDateTime, true, false, {u"1900年1月1日", u"abc"}, "BA"},
        {"letters without case", SortByText, true, false, {u"b", u"A"}, "BA"},
        {"same letters without case are equal", SortByText, true, false, {u"a", u"A"}, "AB"},
        {"capitals first with case", SortByText, true, true, {u"a", u"B"}, "BA"},
        {"Chinese in GBK order", SortByText, true, false, {u"一", u"啊"}, "BA"},
        {"ASCII before Chinese", SortByText, true, false, {u"鞋", u"z"}, "BA"},
    };
    for (const Case &c : cases) {
        RowStore store = lettered(c.keys);
        // Only a non-negative result is required on success; the order is checked through the
        // labels.
        EXPECT_GE(sortListViewColumn(store, 1, c.keyKind, c.ascending, c.caseSensitive), 0);
        EXPECT_EQ(labels(store), c.expected) << c.name;
    }
}

TEST(ListSort, ColumnOutOfRangeChangesNothing)
{
    for (const int column : {-1, 3, 100}) {
        RowStore store = lettered({u"3", u"1", u"2"});
        // Column -1 and columns at or past the column count of 3 must leave every row where it
        // was.
        sortListViewColumn(store, column, SortByNumber, true);
        EXPECT_EQ(labels(store), "ABC") << column;
    }
}

TEST(ListSort, OrderCanBeTakenWithoutMovingRows)
{
    const RowStore store = lettered({u"3", u"1", u"2"});
    // The result lists old row indexes in their new order. For keys 3, 1, 2 ascending, the 1 at
    // row 1 comes first, then row 2, then row 0. Descending is the exact reverse, 0, 2, 1.
    EXPECT_EQ(listSortOrder(store, 1, SortByNumber, true), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(listSortOrder(store, 1, SortByNumber, false), (std::vector<int>{0, 2, 1}));
    // Taking the order must not have moved any row of the store.
    EXPECT_EQ(labels(store), "ABC");
}

TEST(ListSort, TextComparisonSigns)
{
    struct Case {
        const char16_t *first;
        const char16_t *second;
        bool caseSensitive;
        int sign;
    };
    const Case cases[] = {
        {u"abc", u"ABC", false, 0},
        {u"abc", u"ABC", true, 1},
        {u"ab", u"abc", false, -1},
        {u"", u"a", false, -1},
        {u"_", u"a", false, -1},  // letters fold to lower case, and '_' lies below 'a'
        {u"啊", u"一", false, -1}, // GBK B0A1 against D2BB, the reverse of their Unicode order
        {u"Z鞋", u"z鞋", false, 0},
        {u"😀", u"?", false, 0}, // no GBK form: counts as "?"
    };
    for (const Case &c : cases) {
        const int result = compareListTexts(QString::fromUtf16(c.first), QString::fromUtf16(c.second), c.caseSensitive);
        // Only the sign of the comparison is specified, so the result is folded to -1, 0 or 1
        // before the check.
        EXPECT_EQ((result > 0) - (result < 0), c.sign)
            << QString::fromUtf16(c.first).toStdString() << " vs " << QString::fromUtf16(c.second).toStdString();
    }
}
