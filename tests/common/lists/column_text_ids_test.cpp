/*
 * Checks that ColumnTextIds and ColumnTextNumbering give each row, for each chosen column, a
 * number that indexes that column's list of texts. Several numberings each number encoded rows in
 * runs, and join merges the runs in order into one numbering in which each text appears once; the
 * result must agree with ofRows on the same store. Sorting by those numbers through listSortOrder
 * must then give the same order as sorting the store's cells, for every sort kind, direction and
 * case setting.
 */
#include "common/lists/column_text_ids.h"
#include "common/lists/list_sort.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <random>
#include <vector>

namespace {

// Columns 0 and 2 draw from texts suited to each sort kind, the empty text included; column 1
// holds only 0 to 6, so many rows share a text.
RowStore sampleRows(int count, unsigned seed)
{
    std::mt19937 random(seed);
    const QStringList texts = {QString(), QStringLiteral("假"), QStringLiteral("真"), QStringLiteral("10"),
                               QStringLiteral("9.5"), QStringLiteral("1e2"), QStringLiteral("abc"), QStringLiteral("ABC"),
                               QStringLiteral("温州"), QStringLiteral("2024年3月5日"), QStringLiteral("2024年3月5日 10:00:00"),
                               QStringLiteral("2023年12月31日"), QStringLiteral("0.00000001"), QStringLiteral("0")};
    RowStore rows(3);
    for (int r = 0; r < count; ++r) {
        rows.appendRow(QStringList{texts[qsizetype(random() % texts.size())], QString::number(random() % 7),
                                   texts[qsizetype(random() % texts.size())]});
    }
    return rows;
}

// Every row's number stands for its cell's text.
void expectTextsOfRows(const ColumnTextIds &ids, const RowStore &rows)
{
    ASSERT_EQ(ids.rowCount(), rows.rowCount());
    for (const ColumnTextIds::Column &column : ids.columns()) {
        for (int r = 0; r < rows.rowCount(); ++r) {
            // The row's number indexes column.texts, and the text found there must equal the
            // store's cell.
            ASSERT_EQ(QString::fromStdString(column.texts[std::size_t(column.idOfRow[std::size_t(r)])]), rows.cell(r, column.column))
                << "row " << r << " column " << column.column;
        }
    }
}

TEST(ColumnTextIdsTest, NumbersOfSeveralNumberingsJoinIntoOne)
{
    // Three threads' worth of rows numbered apart, in runs that alternate between them as a
    // reader pipeline hands chunks over; encoded rows number as the store's rows do.
    const RowStore rows = sampleRows(3000, 1);
    const std::vector<int> columns = {2, 0, 7};
    // Three independent numberings of the same columns, standing for three threads.
    std::vector<ColumnTextNumbering> numberings(3, ColumnTextNumbering(columns));
    std::vector<std::vector<std::int32_t>> runIds;
    std::vector<const ColumnTextNumbering *> runNumbering;
    for (int first = 0; first < rows.rowCount(); first += 250) {
        // Runs of 250 rows go round the numberings in turn: rows 0–249 go to the first, 250–499 to
        // the second, and 750–999 (750/250 = 3, 3 % 3 = 0) back to the first.
        ColumnTextNumbering &numbering = numberings[std::size_t(first / 250 % 3)];
        runIds.emplace_back();
        for (int r = first; r < first + 250; ++r) {
            std::string encoded;
            const QStringList cells = rows.row(r);
            const std::vector<QStringView> views(cells.begin(), cells.end());
            RowStore::encodeRow(views, rows.columnCount(), encoded);
            numbering.numberEncodedRow(encoded.data(), rows.columnCount(), runIds.back());
        }
        runNumbering.push_back(&numbering);
    }
    std::vector<ColumnTextNumbering::Run> runs;
    for (std::size_t i = 0; i < runIds.size(); ++i)
        runs.push_back({runNumbering[i], runIds[i]});
    const ColumnTextIds joined = ColumnTextNumbering::join(runs);
    expectTextsOfRows(joined, rows);
    // The common numbering holds each text once.
    for (const ColumnTextIds::Column &column : joined.columns()) {
        std::vector<std::string> texts = column.texts;
        std::sort(texts.begin(), texts.end());
        // Once the texts are sorted, adjacent_find reports any text listed twice.
        EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end()) << column.column;
    }
    expectTextsOfRows(ColumnTextIds::ofRows(rows, columns), rows);
}

TEST(ColumnTextIdsTest, SortingByNumberedTextsEqualsSortingTheRows)
{
    const RowStore rows = sampleRows(20000, 2);
    const int columns[] = {0, 1};
    const ColumnTextIds ids = ColumnTextIds::ofRows(rows, columns);
    for (const int column : columns) {
        // 9 is a kind value besides the named ones, and it is compared as well.
        for (const int kind : {int(SortByNumber), int(SortByText), int(SortByDateTime), int(SortByTrueFalse), 9}) {
            for (const bool ascending : {true, false}) {
                for (const bool caseSensitive : {true, false}) {
                    SCOPED_TRACE(testing::Message() << column << " " << kind << " " << ascending << " " << caseSensitive);
                    EXPECT_EQ(listSortOrder(*ids.find(column), kind, ascending, caseSensitive),
                              listSortOrder(rows, column, kind, ascending, caseSensitive));
                }
            }
        }
    }
    // A store with no rows gives an empty order.
    EXPECT_TRUE(listSortOrder(*ColumnTextIds::ofRows(RowStore(2), columns).find(0), SortByDateTime, true).empty());
}

} // namespace
