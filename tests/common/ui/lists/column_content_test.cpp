#include "common/ui/lists/column_content.h"
#include "common/ui/lists/text_widths.h"

#include <QGuiApplication>
#include <QRandomGenerator>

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

// The widest width among `texts`, each laid out on its own.
qreal bruteForceWidest(const QStringList &texts, const QFont &font)
{
    TextWidths widths(font);
    qreal widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, widths.width(text));
    return widest;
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
    EXPECT_TRUE(content.widest[3].isEmpty());
}

TEST(ColumnContentTest, EmptyListHidesEveryColumnButTheKeptOne)
{
    const ColumnContent content = measureColumnContent(RowStore(3));
    EXPECT_EQ(emptyColumnsToHide(content, -1), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(emptyColumnsToHide(content, 1), (std::vector<int>{0, 2}));
}

// Many long narrow texts must not hide one short wide text: the character count says nothing.
TEST(ColumnContentTest, TheWidestTextIsFoundByItsWidthNotItsLength)
{
    std::vector<QStringList> list;
    for (int i = 0; i < 21; ++i)
        list.push_back({u"iiiiiiiiiiiiiiiiiiii"_s + QString(QChar(u'a' + i))});
    list.push_back({u"WWWWWWWWWWWWWWW"_s});
    list.push_back({u"温州鞋业"_s});
    list.push_back({u"温州鞋业"_s});
    const ColumnContent content = measureColumnContent(storeOf(1, list));
    ASSERT_EQ(content.widest.size(), 1u);
    ASSERT_FALSE(content.widest[0].isEmpty());
    EXPECT_EQ(content.widest[0].front(), u"WWWWWWWWWWWWWWW");
    EXPECT_LE(content.widest[0].size(), 4);
    EXPECT_EQ(content.widest[0].count(u"温州鞋业"_s), content.widest[0].contains(u"温州鞋业"_s) ? 1 : 0);
}

// Texts of punctuation, brackets, kerning pairs and CJK: shaping makes some a little wider than
// their characters' own widths. Whatever the text, the one found is as wide as the widest.
TEST(ColumnContentTest, TheWidestIsExactOverMixedTexts)
{
    const QString pool = u"AVTofyWwLPkr.,;:!?()[]{}'\"-_/ 0123456789abcdefghijklmnopqrstuvwxyz广州市白云区鞋材年月日：（）、。，“”《》"_s;
    QRandomGenerator random(11);
    for (const QFont &font : {QGuiApplication::font(), QFont(u"Noto Sans CJK SC"_s, 9), QFont(u"DejaVu Sans"_s, 11)}) {
        std::vector<QStringList> list;
        QStringList texts;
        for (int i = 0; i < 400; ++i) {
            QString text;
            const int length = 1 + int(random.bounded(10));
            for (int k = 0; k < length; ++k)
                text += pool[random.bounded(int(pool.size()))];
            list.push_back({text});
            texts << text;
        }
        const ColumnContent content = measureColumnContent(storeOf(1, list), font);
        ASSERT_FALSE(content.widest[0].isEmpty());
        TextWidths widths(font);
        EXPECT_EQ(widths.width(content.widest[0].front()), bruteForceWidest(texts, font)) << qPrintable(font.family());
    }
}

// A big store is scanned by several threads; the widest text is found wherever it lies, and
// numbers that differ only in their digits are measured as one.
TEST(ColumnContentTest, ThreadedScanOfABigStore)
{
    RowStore rows(3);
    for (int i = 0; i < 200000; ++i)
        rows.appendRow(QStringList{QString::number(i % 977), i == 150001 ? u"温州华辰制鞋有限公司"_s : u"甲"_s, QString()});
    const ColumnContent content = measureColumnContent(rows);
    EXPECT_EQ(content.hasText, (std::vector<bool>{true, true, false}));
    ASSERT_FALSE(content.widest[0].isEmpty());
    EXPECT_EQ(content.widest[0].front().size(), 3);
    EXPECT_EQ(content.widest[1].front(), u"温州华辰制鞋有限公司");
    TextWidths widths(QGuiApplication::font());
    QStringList numbers;
    for (int i = 0; i < 977; ++i)
        numbers << QString::number(i);
    EXPECT_EQ(widths.width(content.widest[0].front()), bruteForceWidest(numbers, QGuiApplication::font()));
}

// A census that has followed rows leaving measures as the rows that stay do when walked cell by
// cell: the same columns with text, and widest texts as wide as the widest cell left.
TEST(ColumnContentTest, ACensusAfterRowsLeftMeasuresAsTheRowsLeft)
{
    RowStore rows(3);
    QRandomGenerator random(5);
    for (int i = 0; i < 90000; ++i) {
        const bool wide = i % 1000 == 7; // the widest texts leave with these rows
        rows.appendRow(QStringList{QString::number(random.bounded(100000)),
                                   wide ? u"温州华辰制鞋有限公司第%1分厂"_s.arg(i) : u"甲%1"_s.arg(i % 50),
                                   wide ? u"x"_s : QString()});
    }
    const QFont font = QGuiApplication::font();
    const bool fold = censusFoldsDigits(font);
    ColumnCensus census = ColumnCensus::ofRows(rows, fold);
    std::vector<int> leaving;
    std::vector<int> staying;
    for (int i = 0; i < rows.rowCount(); ++i)
        (i % 1000 == 7 ? leaving : staying).push_back(i);
    census.subtract(ColumnCensus::ofRows(rows, leaving, fold));
    const ColumnContent content = measureColumnContent(census, font);

    const RowStore left = rows.copyRows(staying);
    EXPECT_EQ(content.hasText, (std::vector<bool>{true, true, false}));
    TextWidths widths(font);
    for (int c = 0; c < 2; ++c) {
        QStringList texts;
        for (int r = 0; r < left.rowCount(); ++r)
            texts << left.cell(r, c);
        ASSERT_FALSE(content.widest[std::size_t(c)].isEmpty());
        EXPECT_EQ(widths.width(content.widest[std::size_t(c)].front()), bruteForceWidest(texts, font)) << c;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Text widths need the fonts of a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
