#include "common/lists/column_census.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Counts = std::vector<std::map<std::string, std::int64_t>>;

std::string foldedKey(const QString &text, bool fold)
{
    std::string key = text.toStdString();
    if (fold) {
        for (char &c : key) {
            if (c >= '1' && c <= '9')
                c = '0';
        }
    }
    return key;
}

// The counts read straight off the listed rows' texts, one cell at a time.
Counts referenceCounts(const RowStore &rows, const std::vector<int> &listed, bool fold)
{
    Counts counts(std::size_t(rows.columnCount()));
    for (const int r : listed) {
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QString text = rows.cell(r, c);
            if (!text.isEmpty())
                ++counts[std::size_t(c)][foldedKey(text, fold)];
        }
    }
    return counts;
}

// The census's counts, keyed like the reference (each text folded as the census folds).
Counts censusCounts(const ColumnCensus &census)
{
    Counts counts(std::size_t(census.columnCount()));
    for (int c = 0; c < census.columnCount(); ++c) {
        census.forEachText(c, [&](QByteArrayView text, std::int64_t n) {
            const std::string key = foldedKey(QString::fromUtf8(text), census.foldDigits());
            EXPECT_EQ(counts[std::size_t(c)].count(key), 0u) << "a key twice in column " << c;
            counts[std::size_t(c)][key] = n;
        });
        EXPECT_EQ(census.hasText(c), !counts[std::size_t(c)].empty()) << "column " << c;
    }
    return counts;
}

std::vector<int> allRows(const RowStore &rows)
{
    std::vector<int> all;
    for (int r = 0; r < rows.rowCount(); ++r)
        all.push_back(r);
    return all;
}

// A list like the detail lists': dates, parties, items with numbers, sizes mostly empty, codes.
RowStore sampleList(int rowCount, unsigned seed)
{
    std::mt19937 random(seed);
    RowStore rows(6);
    const QStringList parties = {QStringLiteral("温州华辰"), QStringLiteral("晋江鑫源"), QStringLiteral("A1"), QStringLiteral(" ")};
    for (int r = 0; r < rowCount; ++r) {
        rows.appendRow(QStringList{
            QStringLiteral("2024年%1月%2日").arg(1 + random() % 12).arg(1 + random() % 28),
            parties[qsizetype(random() % 4)],
            QStringLiteral("A%1/红").arg(random() % 40),
            random() % 5 == 0 ? QString::number(random() % 300) : QString(),
            QString(),
            QString::number(r),
        });
    }
    return rows;
}

TEST(ColumnCensusTest, CountsMatchTheCellsWithAndWithoutFolding)
{
    // Digits fold to 0 only when asked; texts that differ in other characters stay apart; an
    // empty cell counts nowhere, a blank counts.
    RowStore rows(3);
    for (const QStringList &row : std::vector<QStringList>{{"12", "a1", ""}, {"34", "a2", " "}, {"120", "b1", ""},
                                                           {"12", "A1", ""}, {"", "a1", ""}})
        rows.appendRow(row);
    for (const bool fold : {false, true}) {
        SCOPED_TRACE(fold);
        const ColumnCensus census = ColumnCensus::ofRows(rows, fold);
        EXPECT_EQ(censusCounts(census), referenceCounts(rows, allRows(rows), fold));
        EXPECT_EQ(census.textCount(), fold ? 2u + 3u + 1u : 3u + 4u + 1u);
    }
}

TEST(ColumnCensusTest, FoldingTouchesOnlyTheDigitsOneToNineWhereverTheyStand)
{
    // Digits on both sides of every eighth byte, the bytes next to the digits ('0', '/', ':'),
    // UTF-8 bytes whose low bits look like digits (± is C2 B1, ９ is EF BC 99), long cells.
    RowStore rows(3);
    for (const QStringList &row : std::vector<QStringList>{
             {u"ABCDEFG123456789"_s, u"±1"_s, u"0/9:"_s},
             {u"ABCDEFG987654321"_s, u"±5"_s, u"0/1:"_s},
             {u"ABCDEFG000000000"_s, u"±0"_s, u"9/9;"_s},
             {u"ABCDEFH123456789"_s, u"９1"_s, u"0/9:"_s},
             {u"2024年12月31日"_s, u"９5"_s, u"10/10:10"_s},
             {u"2023年11月29日"_s, u"A1234567B1234567C1234567"_s, u"20/30:40"_s},
             {u"2023年11月29日 "_s, u"A7654321B7654321C7654320"_s, u"00/00:00"_s},
             {u"ABCDEFG12345678:"_s, u"±1"_s, u"0/90"_s},
             {u"ABCDEFG12345678/"_s, u"±1"_s, u"009:"_s}})
        rows.appendRow(row);
    for (const bool fold : {false, true}) {
        SCOPED_TRACE(fold);
        EXPECT_EQ(censusCounts(ColumnCensus::ofRows(rows, fold)), referenceCounts(rows, allRows(rows), fold));
    }
}

TEST(ColumnCensusTest, ThreadedCountOfALargeListEqualsTheCellByCellCount)
{
    const RowStore rows = sampleList(180000, 7);
    const ColumnCensus census = ColumnCensus::ofRows(rows, true);
    EXPECT_EQ(censusCounts(census), referenceCounts(rows, allRows(rows), true));
    EXPECT_FALSE(census.hasText(4));
}

TEST(ColumnCensusTest, SubtractingTheLeavingRowsGivesTheCensusOfThoseThatStay)
{
    // Whichever side is counted, the census of the rows that stay comes out the same; a key all
    // of whose cells leave is gone, and a column that keeps none has no text.
    const RowStore rows = sampleList(120000, 11);
    std::mt19937 random(3);
    std::vector<int> staying;
    std::vector<int> leaving;
    for (int r = 0; r < rows.rowCount(); ++r)
        (random() % 10 == 0 ? leaving : staying).push_back(r);
    for (const bool fold : {false, true}) {
        SCOPED_TRACE(fold);
        ColumnCensus census = ColumnCensus::ofRows(rows, fold);
        census.subtract(ColumnCensus::ofRows(rows, leaving, fold));
        const ColumnCensus counted = ColumnCensus::ofRows(rows, staying, fold);
        EXPECT_TRUE(census.sameCounts(counted));
        EXPECT_EQ(censusCounts(census), referenceCounts(rows, staying, fold));
        EXPECT_EQ(census.textCount(), counted.textCount());
    }
    ColumnCensus census = ColumnCensus::ofRows(rows, true);
    census.subtract(ColumnCensus::ofRows(rows, allRows(rows), true));
    EXPECT_EQ(census.textCount(), 0u);
    for (int c = 0; c < census.columnCount(); ++c)
        EXPECT_FALSE(census.hasText(c)) << c;
}

TEST(ColumnCensusTest, RowsAddedAndRemovedOneByOneAndCopiesCountOnTheirOwn)
{
    const RowStore rows = sampleList(500, 5);
    ColumnCensus census(rows.columnCount(), false);
    for (int r = 0; r < rows.rowCount(); ++r)
        census.addRow(rows, r);
    // A copy counts on its own: the shortcut to the last text counted belongs to the original.
    ColumnCensus copy = census;
    std::vector<int> staying;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (r % 3 == 0)
            copy.removeRow(rows, r);
        else
            staying.push_back(r);
    }
    for (int r = 0; r < 10; ++r)
        census.addRow(rows, rows.rowCount() - 1);
    std::vector<int> allAndLastTenTimes = allRows(rows);
    allAndLastTenTimes.insert(allAndLastTenTimes.end(), 10, rows.rowCount() - 1);
    EXPECT_EQ(censusCounts(census), referenceCounts(rows, allAndLastTenTimes, false));
    EXPECT_EQ(censusCounts(copy), referenceCounts(rows, staying, false));

    // Encoded rows count as the store's rows do.
    ColumnCensus encoded(rows.columnCount(), false);
    for (int r = 0; r < rows.rowCount(); ++r) {
        std::string bytes;
        const QStringList cells = rows.row(r);
        std::vector<QStringView> views(cells.begin(), cells.end());
        RowStore::encodeRow(views, rows.columnCount(), bytes);
        encoded.addEncodedRow(bytes.data());
    }
    EXPECT_TRUE(encoded.sameCounts(ColumnCensus::ofRows(rows, false)));
}

} // namespace

namespace {

// Short texts (up to 9 bytes: the census finds those of 8 and fewer by their bytes), with
// digits in every place, letters, blanks and a Chinese character, in two columns.
RowStore shortTextList(unsigned seed)
{
    std::mt19937 random(seed);
    const QStringList pieces = {"1", "9", "0", "a", " ", "鞋", "12", "x7", "-3", "05"};
    RowStore rows(2);
    for (int r = 0; r < 400; ++r) {
        QString first;
        QString second;
        const unsigned firstLength = random() % 6;
        for (unsigned i = 0; i < firstLength; ++i)
            first += pieces[qsizetype(random() % pieces.size())];
        second = QString::number(random() % 2000 - 100);
        rows.appendRow(QStringList{first.left(9), second});
    }
    return rows;
}

} // namespace

// Cells counted and taken away in any order, down to none of a text and back: the counts are
// those of the cells still counted, folded or not.
TEST(ColumnCensusTest, ShortTextsAddedAndRemovedInAnyOrderKeepTheirCounts)
{
    for (const bool fold : {false, true}) {
        SCOPED_TRACE(fold);
        const RowStore rows = shortTextList(fold ? 11 : 12);
        std::mt19937 random(7);
        ColumnCensus census(rows.columnCount(), fold);
        std::vector<int> counted;
        for (int step = 0; step < 6000; ++step) {
            if (!counted.empty() && random() % 5 < 2) {
                const std::size_t at = random() % counted.size();
                census.removeRow(rows, counted[at]);
                counted.erase(counted.begin() + std::ptrdiff_t(at));
            } else {
                const int r = int(random() % unsigned(rows.rowCount()));
                census.addRow(rows, r);
                counted.push_back(r);
            }
            if (step % 500 == 0 || step == 5999) {
                ASSERT_EQ(censusCounts(census), referenceCounts(rows, counted, fold)) << "step " << step;
            }
        }
        // Taken away whole and counted again.
        for (const int r : counted)
            census.removeRow(rows, r);
        EXPECT_EQ(census.textCount(), 0u);
        for (int r = 0; r < rows.rowCount(); ++r)
            census.addRow(rows, r);
        EXPECT_EQ(censusCounts(census), referenceCounts(rows, allRows(rows), fold));
    }
}
