/*
 * Checks the row filters of a detail list: parsing a filter code into a mode and up to two terms,
 * and keeping rows whose column has a term as a whole part between separators. It also covers the
 * date range filter with inclusive bounds, and keptRows and keepOnlyRows, which copy or narrow the
 * kept rows. Progress is reported as (pass, step, total), with two passes for an and-code, where
 * the second pass counts only the rows the first left. Lists long enough for threaded passes are
 * compared with a plain row-by-row reading of the same rules in plainHasPart.
 */
#include "ledgers/core/list_filters.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <random>
#include <tuple>
#include <vector>

namespace {

using Outcome = ParsedFilterCode::Outcome;

// x and y are the terms expected after parsing; mode, x and y are checked only when outcome is
// Valid.
struct ParseCase {
    const char *code;
    Outcome outcome;
    FilterMode mode;
    const char *x;
    const char *y;
};

TEST(FilterCodeParser, WordsKeywordsAndMalformedCodes)
{
    // Only lowercase not, or and and are keywords: "NOT A12" stays a two-word term, while "AND" or
    // "Or" between words makes three plain words, which is malformed. A code splits at each single
    // space, so "a or b or c" has five words and is malformed.
    const ParseCase cases[] = {
        {"", Outcome::Empty, FilterMode::FilterHasTerm, "", ""},
        {"A12", Outcome::Valid, FilterMode::FilterHasTerm, "A12", ""},
        {"not A12", Outcome::Valid, FilterMode::FilterNot, "A12", ""},
        // Two words without "not": the whole code, space included, is the term.
        {"A12 红", Outcome::Valid, FilterMode::FilterHasTerm, "A12 红", ""},
        {"NOT A12", Outcome::Valid, FilterMode::FilterHasTerm, "NOT A12", ""},
        {"A12 or B7", Outcome::Valid, FilterMode::FilterOr, "A12", "B7"},
        {"A12 and 红", Outcome::Valid, FilterMode::FilterAnd, "A12", "红"},
        {"A12 AND 红", Outcome::Malformed, FilterMode::FilterHasTerm, "", ""},
        {"A12 Or B7", Outcome::Malformed, FilterMode::FilterHasTerm, "", ""},
        {"A12 红 蓝", Outcome::Malformed, FilterMode::FilterHasTerm, "", ""},
        // Two spaces give an empty word: three words become four.
        {"A12  and 红", Outcome::Malformed, FilterMode::FilterHasTerm, "", ""},
        {"a or b or c", Outcome::Malformed, FilterMode::FilterHasTerm, "", ""},
        // "not" with an empty word after it (a trailing space).
        {"not ", Outcome::Valid, FilterMode::FilterNot, "", ""},
        {"货号 or 颜色", Outcome::Valid, FilterMode::FilterOr, "货号", "颜色"},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.code);
        const ParsedFilterCode parsed = parseFilterCode(QString::fromUtf8(c.code));
        EXPECT_EQ(parsed.outcome, c.outcome);
        if (c.outcome != Outcome::Valid)
            continue;
        EXPECT_EQ(parsed.code.mode, c.mode);
        EXPECT_EQ(parsed.code.x, QString::fromUtf8(c.x));
        EXPECT_EQ(parsed.code.y, QString::fromUtf8(c.y));
    }
}

// A list of three columns whose column 1 holds the texts given, one row each.
RowStore itemList(const std::vector<const char *> &items)
{
    RowStore rows(3);
    for (const char *item : items)
        rows.appendRow(QStringList{QStringLiteral("2024年1月1日"), QString::fromUtf8(item),
                                   QStringLiteral("x")});
    return rows;
}

// separator cuts each cell of column 1 into parts; kept lists the rows expected, in ascending
// order.
struct FilterCase {
    const char *name;
    const char *code;
    const char *separator;
    std::vector<int> kept;
};

TEST(AdvancedFilter, KeepsRowsByExactParts)
{
    // 0 "A12/红", 1 "A12", 2 "A123/红", 3 "B/A12x", 4 "", 5 "B7/蓝", 6 "红/A12", 7 "a12", 8 "A12 红"
    const RowStore rows = itemList(
        {"A12/红", "A12", "A123/红", "B/A12x", "", "B7/蓝", "红/A12", "a12", "A12 红"});
    // Terms match whole parts with case kept: A12 does not keep "a12" (row 7), "A123/红" (row 2) or
    // "B/A12x" (row 3). "A12 红" (row 8) has no slash, so its one part is the whole cell.
    const FilterCase cases[] = {
        {"one term", "A12", "/", {0, 1, 6}},
        {"not keeps empty cells", "not A12", "/", {2, 3, 4, 5, 7, 8}},
        {"or", "A12 or B7", "/", {0, 1, 5, 6}},
        {"and", "A12 and 红", "/", {0, 6}},
        {"term with a space", "A12 红", "/", {8}},
        {"Chinese term", "红", "/", {0, 2, 6}},
        // Without a separator the whole cell is the one part.
        {"empty separator", "A12/红", "", {0}},
        // A separator of several characters cuts only at the whole separator: "A12/红" gives A12.
        {"long separator", "A12", "/红", {0, 1}},
        {"long separator, no single-character cut", "红", "/红", {}},
        {"no match", "Z", "/", {}},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedFilterCode parsed = parseFilterCode(QString::fromUtf8(c.code));
        ASSERT_EQ(parsed.outcome, Outcome::Valid);
        EXPECT_EQ(filterRowsByCode(rows, 1, QString::fromUtf8(c.separator), parsed.code), c.kept);
    }
}

TEST(AdvancedFilter, EmptyCellsAndEmptyParts)
{
    const RowStore rows = itemList({"", "A//B", "A"});
    // An empty cell has no parts: only FilterNot keeps it, even against an empty term.
    EXPECT_EQ(filterRowsByCode(rows, 1, "/", {FilterMode::FilterHasTerm, "", {}}),
              (std::vector<int>{1}));
    EXPECT_EQ(filterRowsByCode(rows, 1, "/", {FilterMode::FilterNot, "", {}}),
              (std::vector<int>{0, 2}));
    // A column the store does not have reads as empty cells.
    EXPECT_EQ(filterRowsByCode(rows, 45, "/", {FilterMode::FilterNot, "A", {}}),
              (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(filterRowsByCode(rows, 45, "/", {FilterMode::FilterHasTerm, "A", {}}).empty());
}

TEST(AdvancedFilter, ProgressCountsEachPassFromItsOwnRows)
{
    const RowStore rows = itemList({"A12/红", "A12", "B", "A12/红/蓝"});
    std::vector<std::tuple<int, int, int>> seen;
    const auto kept = filterRowsByCode(
        rows, 1, "/", {FilterMode::FilterAnd, "A12", "红"},
        [&](int pass, int step, int total) { seen.emplace_back(pass, step, total); });
    EXPECT_EQ(kept, (std::vector<int>{0, 3}));
    // The second pass starts from the three rows the first one left.
    const std::vector<std::tuple<int, int, int>> expected = {
        {1, 1, 4}, {1, 2, 4}, {1, 3, 4}, {1, 4, 4}, {2, 1, 3}, {2, 2, 3}, {2, 3, 3}};
    EXPECT_EQ(seen, expected);
    // The pass text depends on both mode and pass: an and-code's second pass shares its text with
    // an or-code's first pass.
    EXPECT_EQ(filterPassText(FilterMode::FilterAnd, 1), QStringLiteral("正在搜索内容，请稍候..."));
    EXPECT_EQ(filterPassText(FilterMode::FilterAnd, 2), QStringLiteral("正在处理数据，请稍候..."));
    EXPECT_EQ(filterPassText(FilterMode::FilterOr, 1), QStringLiteral("正在处理数据，请稍候..."));
}

// The plain reading of a filter: each cell cut with QString::split, the parts compared as texts.
bool plainHasPart(const QString &cell, const QString &separator, const QString &term)
{
    // An empty cell has no parts, so no term, not even an empty one, is found in it; an empty
    // separator leaves the whole cell as its one part.
    if (cell.isEmpty())
        return false;
    return (separator.isEmpty() ? QStringList{cell} : cell.split(separator)).contains(term);
}

// Lists long enough to be judged by several threads at once keep the rows that one plain pass
// keeps, in order, and report their progress ending at the last row.
TEST(AdvancedFilter, ThreadedPassesKeepWhatAPlainPassKeeps)
{
    std::mt19937 random(17);
    const QStringList items = {QStringLiteral("A12/红"), QStringLiteral("A12"), QStringLiteral("A123/红"),
                               QStringLiteral("B7/A12x"), QString(), QStringLiteral("红/B7"), QStringLiteral("A12//红")};
    RowStore rows(3);
    // 200000 rows make the filters run their threaded passes; the date cycles through days 1 to 28
    // of one month, used by the date check at the end.
    for (int r = 0; r < 200000; ++r)
        rows.appendRow(QStringList{QStringLiteral("2024年3月%1日").arg(1 + r % 28), items[qsizetype(random() % items.size())]});
    const FilterCode codes[] = {{FilterMode::FilterHasTerm, "A12", {}}, {FilterMode::FilterNot, "A12", {}},
                                {FilterMode::FilterOr, "A12", "B7"},     {FilterMode::FilterAnd, "A12", "红"},
                                {FilterMode::FilterHasTerm, "", {}}};
    for (const FilterCode &code : codes) {
        SCOPED_TRACE(code.x.toStdString() + " " + std::to_string(int(code.mode)));
        std::vector<int> expected;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString cell = rows.cell(r, 1);
            const bool x = plainHasPart(cell, "/", code.x);
            const bool y = plainHasPart(cell, "/", code.y);
            // The plain verdict per mode: x alone, its negation, either term, or both.
            const bool keep = code.mode == FilterMode::FilterHasTerm ? x
                : code.mode == FilterMode::FilterNot                 ? !x
                : code.mode == FilterMode::FilterOr                  ? x || y
                                                                     : x && y;
            if (keep)
                expected.push_back(r);
        }
        std::vector<std::tuple<int, int, int>> seen;
        EXPECT_EQ(filterRowsByCode(rows, 1, "/", code, [&](int pass, int step, int total) { seen.emplace_back(pass, step, total); }),
                  expected);
        // Progress must end with step equal to total in the last pass: pass 2 for an and-code,
        // pass 1 otherwise. Within one pass the reported steps never go back, though several
        // threads judge the rows.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(std::get<1>(seen.back()), std::get<2>(seen.back()));
        EXPECT_EQ(std::get<0>(seen.back()), code.mode == FilterMode::FilterAnd ? 2 : 1);
        for (std::size_t i = 1; i < seen.size(); ++i) {
            if (std::get<0>(seen[i]) == std::get<0>(seen[i - 1])) {
                EXPECT_LE(std::get<1>(seen[i - 1]), std::get<1>(seen[i]));
            }
        }
    }
    // The date filter's threads each keep their own last verdict.
    std::vector<int> inRange;
    // The row's date is day 1 + r % 28, so rows with days 5 to 20, both bounds included, are the
    // ones kept.
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int day = 1 + r % 28;
        if (day >= 5 && day <= 20)
            inRange.push_back(r);
    }
    EXPECT_EQ(filterRowsByDate(rows, QStringLiteral("2024年3月5日"), QStringLiteral("2024年3月20日")), inRange);
}

TEST(AdvancedFilter, KeptRowsCopiesTheRowsInOrder)
{
    RowStore rows = itemList({"a", "b", "c"});
    rows.setColourMode(ListColourMode::SubsetRed);
    // Rows 0 and 2 are copied in order, so row 1 of the copy is "c", and the colour mode goes with
    // the rows.
    const RowStore kept = keptRows(rows, {0, 2});
    ASSERT_EQ(kept.rowCount(), 2);
    EXPECT_EQ(kept.cell(1, 1), QStringLiteral("c"));
    EXPECT_EQ(kept.colourMode(), ListColourMode::SubsetRed);
}

TEST(AdvancedFilter, NarrowingInPlaceKeepsTheListedRowsOrRefuses)
{
    using namespace Qt::StringLiterals;
    struct Case {
        const char *name;
        std::vector<int> keep;
        bool narrowed;
        QStringList items; // column 1 afterwards
    };
    // keepOnlyRows narrows in place and returns true only for a strictly ascending list of rows
    // that all exist, an empty list included. Otherwise it returns false and leaves all four rows
    // as they were; the colour mode stays in every case.
    const Case cases[] = {
        {"some", {1, 3}, true, {u"b"_s, u"d"_s}},
        {"all", {0, 1, 2, 3}, true, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        {"none", {}, true, {}},
        {"the last only", {3}, true, {u"d"_s}},
        {"not ascending", {2, 1}, false, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        {"twice", {1, 1}, false, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        {"beyond the rows", {1, 4}, false, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        {"negative", {-1, 2}, false, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
    };
    for (const Case &c : cases) {
        RowStore rows = itemList({"a", "b", "c", "d"});
        rows.setColourMode(ListColourMode::SubsetRed);
        EXPECT_EQ(keepOnlyRows(rows, c.keep), c.narrowed) << c.name;
        QStringList items;
        for (int r = 0; r < rows.rowCount(); ++r)
            items << rows.cell(r, 1);
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(rows.colourMode(), ListColourMode::SubsetRed) << c.name;
    }
}

RowStore dateList(const std::vector<const char *> &dates)
{
    // Column 0 holds the date text; column 1 is a fixed "x".
    RowStore rows(2);
    for (const char *date : dates)
        rows.appendRow(QStringList{QString::fromUtf8(date), QStringLiteral("x")});
    return rows;
}

struct DateCase {
    const char *name;
    const char *start;
    const char *end;
    std::vector<int> kept;
};

TEST(DateRangeFilter, BoundsInclusiveAndMalformedKept)
{
    // 0 day before start, 1 start, 2 inside, 3 end, 4 day after end, 5 malformed, 6 empty
    const RowStore rows = dateList({"2024年3月4日", "2024年3月5日", "2024年3月20日", "2024年4月1日",
                                    "2024年4月2日", "昨天", ""});
    // Both bounds are included. Rows whose date cannot be read, "昨天" and the empty cell, are kept
    // in every case. A start after the end keeps only those rows, and a bound that cannot be read
    // leaves its side open, so two unreadable bounds keep every row.
    const DateCase cases[] = {
        {"range", "2024年3月5日", "2024年4月1日", {1, 2, 3, 5, 6}},
        {"one day", "2024年3月20日", "2024年3月20日", {2, 5, 6}},
        {"start later than end", "2024年4月1日", "2024年3月5日", {5, 6}},
        {"malformed bound keeps its side", "坏", "2024年3月20日", {0, 1, 2, 5, 6}},
        {"both malformed", "坏", "坏", {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const DateCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filterRowsByDate(rows, QString::fromUtf8(c.start), QString::fromUtf8(c.end)),
                  c.kept);
    }
}

TEST(DateRangeFilter, RunsOfOneDayAndProgress)
{
    const RowStore rows = dateList({"2024年3月4日", "2024年3月4日", "2024年3月6日", "2024年3月6日"});
    int steps = 0;
    // Rows 0 and 1 share one date and rows 2 and 3 another, so the rows come in runs of one day.
    // Progress still counts each row: steps 1 to 4, each with total 4.
    const auto kept = filterRowsByDate(rows, "2024年3月5日", "2024年3月6日",
                                       [&](int, int step, int total) {
                                           ++steps;
                                           EXPECT_EQ(total, 4);
                                           EXPECT_EQ(step, steps);
                                       });
    EXPECT_EQ(kept, (std::vector<int>{2, 3}));
    EXPECT_EQ(steps, 4);
}

TEST(DateRangeFilter, BoundTextDropsTheTimeOfDay)
{
    const QDateTime evening(QDate(2024, 3, 5), QTime(21, 30, 5));
    // Only the date of the QDateTime is written, in the year-month-day form of the list's cells;
    // the time of day is dropped.
    EXPECT_EQ(dateBoundText(evening), QStringLiteral("2024年3月5日"));
    const RowStore rows = dateList({"2024年3月5日", "2024年3月6日"});
    // The same day as both bounds keeps only the row of that day.
    EXPECT_EQ(filterRowsByDate(rows, dateBoundText(evening), dateBoundText(evening)),
              (std::vector<int>{0}));
}

} // namespace
