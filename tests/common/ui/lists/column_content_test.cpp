#include "common/ui/lists/column_content.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

RowStore storeOf(int columns, const std::vector<QStringList> &rows)
{
    RowStore store(columns);
    for (const QStringList &row : rows)
        store.appendRow(row);
    return store;
}

TEST(ColumnContentTest, HideEmptyDecision)
{
    // Column 1 has text only in its last row, column 2 only a blank, columns 3 and 4 nothing.
    const RowStore rows = storeOf(5, {
        {u"a"_s, u""_s, u""_s, u""_s, u""_s},
        {u"b"_s, u""_s, u" "_s, u""_s, u""_s},
        {u"c"_s, u"x"_s, u""_s, u""_s, u""_s},
    });
    const ColumnContent content = measureColumnContent(rows);
    EXPECT_EQ(content.hasText, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(emptyColumnsToHide(content, -1), (std::vector<int>{3, 4}));
    EXPECT_EQ(emptyColumnsToHide(content, 3), (std::vector<int>{4}));
    EXPECT_EQ(emptyColumnsToHide(content, 0), (std::vector<int>{3, 4}));
}

TEST(ColumnContentTest, EmptyListHidesEveryColumnButTheKeptOne)
{
    const ColumnContent content = measureColumnContent(RowStore(3));
    EXPECT_EQ(emptyColumnsToHide(content, -1), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(emptyColumnsToHide(content, 1), (std::vector<int>{0, 2}));
}

TEST(ColumnContentTest, CandidatesHoldTheWidestTextsOnce)
{
    std::vector<QStringList> list;
    for (int i = 0; i < 100; ++i)
        list.push_back({QString::number(i)});
    list.push_back({u"温州鞋业"_s}); // 4 wide characters: 8 units
    list.push_back({u"温州鞋业"_s});
    list.push_back({u"1234567"_s}); // 7 units
    const ColumnContent content = measureColumnContent(storeOf(1, list));
    ASSERT_EQ(content.widest.size(), 1u);
    const QStringList &widest = content.widest[0];
    ASSERT_GE(widest.size(), 2);
    EXPECT_LE(widest.size(), ColumnContentScanner::DefaultCandidates);
    EXPECT_EQ(widest[0], u"温州鞋业");
    EXPECT_EQ(widest[1], u"1234567");
    EXPECT_EQ(widest.count(u"温州鞋业"_s), 1);
}

// A big store is scanned by several threads; what they find together must be what one finds.
TEST(ColumnContentTest, ThreadedScanFindsWhatOneScanFinds)
{
    RowStore rows(3);
    for (int i = 0; i < 200000; ++i)
        rows.appendRow(QStringList{QString::number(i % 977), i == 150001 ? u"中"_s : QString(), QString()});
    const ColumnContent all = measureColumnContent(rows);
    ColumnContentScanner single(3);
    single.addRows(rows, 0, rows.rowCount() - 1);
    const ColumnContent one = single.result();
    EXPECT_EQ(all.hasText, one.hasText);
    EXPECT_EQ(all.hasText, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(all.widest[0].first().size(), 3);
    EXPECT_EQ(all.widest[1], QStringList{u"中"_s});
    EXPECT_EQ(QSet<QString>(all.widest[0].begin(), all.widest[0].end()),
              QSet<QString>(one.widest[0].begin(), one.widest[0].end()));
}

} // namespace
