/*
 * Tests RowStore against a plain vector of string lists. A row is padded with empty texts or cut
 * to the column count, and every cell is compared through row(), forEachCell() and cell(). Edits,
 * inserts, removals, permutations, compaction, copies and moves must leave the same contents as
 * the model. Further cases check encoding edges, out-of-range calls that return false and change
 * nothing, bounds on memory and garbage, pre-encoded rows, and a content stamp that changes
 * exactly when the rows do.
 */
#include "common/lists/row_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Model = std::vector<QStringList>;

// Mirrors how the store fits a row to its columns: missing cells become empty and extra ones are
// dropped. For example, five cells into four columns lose the fifth.
QStringList padded(QStringList cells, int columns)
{
    while (cells.size() < columns)
        cells.append(QString());
    return cells.mid(0, columns);
}

// Compares every cell through all three read paths.
void expectSame(const RowStore &store, const Model &model)
{
    // Asserting the count first keeps the loops below from indexing past the model.
    ASSERT_EQ(store.rowCount(), int(model.size()));
    for (int r = 0; r < store.rowCount(); ++r) {
        ASSERT_EQ(store.row(r), model[std::size_t(r)]) << "row " << r;
        int visited = 0;
        // forEachCell must hand out columns in order from 0 with none skipped or repeated. The
        // running counter checks the order, and its final value checks the total against
        // columnCount.
        store.forEachCell(r, [&](int c, QByteArrayView utf8) {
            EXPECT_EQ(c, visited++);
            EXPECT_EQ(QString::fromUtf8(utf8), model[std::size_t(r)][c]) << "row " << r << " column " << c;
        });
        EXPECT_EQ(visited, store.columnCount());
        for (int c = 0; c < store.columnCount(); ++c)
            EXPECT_EQ(store.cell(r, c), model[std::size_t(r)][c]) << "row " << r << " column " << c;
    }
}

// Cells that stress the encoding: empty, multi-byte, a pair of surrogates, an embedded NUL,
// lengths that need two- and three-byte varints.
QString sampleText(std::mt19937 &rng)
{
    // The 130 ASCII characters give a length past 127, and the 3000 three-byte characters give
    // 9000 UTF-8 bytes.
    static const QStringList pool = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("鞋底"),
        QStringLiteral("2023年5月17日"),
        QStringLiteral("😀x"),
        QString(QChar(0)) + QStringLiteral("z"),
        QString(130, u'q'),
        QString(3000, u'长'),
    };
    return pool[std::uniform_int_distribution<qsizetype>(0, pool.size() - 1)(rng)];
}

QStringList sampleRow(std::mt19937 &rng, int maxCells)
{
    QStringList cells;
    // A row has anywhere from 0 to maxCells cells, so callers passing more than the column count
    // also produce overlong rows that must lose their tail.
    const int n = std::uniform_int_distribution<int>(0, maxCells)(rng);
    for (int i = 0; i < n; ++i)
        cells.append(sampleText(rng));
    return cells;
}

} // namespace

TEST(RowStore, KeepsCellTextsExactly)
{
    RowStore store(4);
    // The leading and trailing spaces must survive untouched, and a four-byte character must come
    // back whole.
    store.appendRow(QStringList{QStringLiteral("PU大底"), QString(), QStringLiteral("😀"), QStringLiteral("  x ")});
    store.appendRow(QStringList{QStringLiteral("only one")});
    // The fifth text exceeds the four columns and must be dropped, as the expected third row
    // shows.
    store.appendRow(QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                QStringLiteral("dropped")});
    expectSame(store, {
        {QStringLiteral("PU大底"), QString(), QStringLiteral("😀"), QStringLiteral("  x ")},
        {QStringLiteral("only one"), QString(), QString(), QString()},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
    });
    // cellUtf8 returns the stored bytes without decoding them to a QString.
    EXPECT_EQ(store.cellUtf8(0, 0), QByteArrayView("PU大底"));
}

TEST(RowStore, KeepsTextsAtEncodingBoundaries)
{
    // Where UTF-8 sequences change length, and cell lengths where the varint does.
    const QStringList cells = {
        QString(QChar(0x7F)), QString(QChar(0x80)), QString(QChar(0x7FF)), QString(QChar(0x800)),
        QString(QChar(0xFFFF)), QStringLiteral("𠀀"), QString(127, u'a'), QString(128, u'b'),
        QString(16383, u'c'), QString(16384, u'd'),
    };
    // The boundary texts are 0x7F/0x80 (one to two UTF-8 bytes), 0x7FF/0x800 (two to three),
    // 0xFFFF and a four-byte character. The lengths are 127/128 and 16383/16384, where a
    // 7-bit-per-byte varint grows from one to two bytes and from two to three.
    RowStore store(int(cells.size()));
    store.appendRow(cells);
    store.appendRow(cells);
    // Only the second row's 128-character cell is rewritten. Its neighbours in that row and the
    // identical first row must stay as they were.
    store.setCell(1, 7, QString(128, u'e'));
    QStringList changed = cells;
    changed[7] = QString(128, u'e');
    expectSame(store, {cells, changed});
}

TEST(RowStore, ReplacesAnUnpairedSurrogate)
{
    RowStore store(1);
    store.appendRow(QStringList{QString(QChar(0xD800)) + QStringLiteral("a")});
    // An unpaired surrogate cannot be encoded as UTF-8, so it comes back as U+FFFD while the rest
    // of the cell is kept. Such a cell does not round-trip exactly.
    EXPECT_EQ(store.cell(0, 0), QString(QChar::ReplacementCharacter) + QStringLiteral("a"));
}

TEST(RowStore, ReadsAndWritesOutOfRangeChangeNothing)
{
    RowStore store(2);
    store.appendRow(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_TRUE(store.cell(1, 0).isEmpty());
    EXPECT_TRUE(store.cell(0, 2).isEmpty());
    EXPECT_TRUE(store.cell(-1, 0).isEmpty());
    EXPECT_TRUE(store.row(5).isEmpty());
    // Column 2 is past the last of two columns, and row 1 does not exist with a single row.
    EXPECT_FALSE(store.setCell(0, 2, u"x"));
    EXPECT_FALSE(store.setCell(1, 0, u"x"));
    EXPECT_FALSE(store.setRow(-1, {}));
    // insertRow accepts a position up to rowCount(), which appends, so 2 is out of range with one
    // row.
    EXPECT_FALSE(store.insertRow(2, {}));
    // A removal range must lie wholly inside the rows: two rows from 0 run past the only row, and
    // a negative start is refused.
    EXPECT_FALSE(store.removeRows(0, 2));
    EXPECT_FALSE(store.removeRows(-1, 1));
    EXPECT_FALSE(store.removeRow(1));
    expectSame(store, {{QStringLiteral("a"), QStringLiteral("b")}});
}

TEST(RowStore, EditsRowsInPlace)
{
    RowStore store(3);
    Model model;
    for (int i = 0; i < 5; ++i) {
        const QStringList cells{QString::number(i), QStringLiteral("名%1").arg(i), QString()};
        store.appendRow(cells);
        model.push_back(cells);
    }
    // A longer and a shorter text in the first, middle and last column.
    EXPECT_TRUE(store.setCell(2, 0, QString(200, u'x')));
    model[2][0] = QString(200, u'x');
    EXPECT_TRUE(store.setCell(2, 1, u""));
    model[2][1] = QString();
    EXPECT_TRUE(store.setCell(4, 2, u"末列"));
    model[4][2] = QStringLiteral("末列");
    // setRow with one text fills the remaining columns with empty texts, as padded() models.
    EXPECT_TRUE(store.setRow(0, {QStringLiteral("new")}));
    model[0] = padded({QStringLiteral("new")}, 3);
    EXPECT_TRUE(store.insertRow(0, {QStringLiteral("first")}));
    model.insert(model.begin(), padded({QStringLiteral("first")}, 3));
    EXPECT_TRUE(store.insertRow(3, {QStringLiteral("mid")}));
    model.insert(model.begin() + 3, padded({QStringLiteral("mid")}, 3));
    // Inserting at rowCount() is accepted and appends.
    EXPECT_TRUE(store.insertRow(store.rowCount(), {QStringLiteral("last")}));
    model.push_back(padded({QStringLiteral("last")}, 3));
    expectSame(store, model);

    EXPECT_TRUE(store.removeRows(1, 3));
    model.erase(model.begin() + 1, model.begin() + 4);
    EXPECT_TRUE(store.removeRow(store.rowCount() - 1));
    model.pop_back();
    // Removing zero rows is accepted and changes nothing.
    EXPECT_TRUE(store.removeRows(0, 0));
    expectSame(store, model);

    // clear() drops the rows but keeps the column count, and the store takes new rows afterwards.
    store.clear();
    EXPECT_EQ(store.rowCount(), 0);
    EXPECT_EQ(store.columnCount(), 3);
    store.appendRow({QStringLiteral("again")});
    expectSame(store, {padded({QStringLiteral("again")}, 3)});
}

TEST(RowStore, PermuteMovesWholeRows)
{
    RowStore store(2);
    for (int i = 0; i < 4; ++i)
        store.appendRow({QString::number(i), QStringLiteral("行%1").arg(i)});
    // Entry i names the old row that becomes row i, so old row 2 moves to the top.
    ASSERT_TRUE(store.permute({2, 0, 3, 1}));
    expectSame(store, {{QStringLiteral("2"), QStringLiteral("行2")},
                       {QStringLiteral("0"), QStringLiteral("行0")},
                       {QStringLiteral("3"), QStringLiteral("行3")},
                       {QStringLiteral("1"), QStringLiteral("行1")}});

    // Not a permutation: nothing moves.
    for (const std::vector<int> &bad : std::vector<std::vector<int>>{{0, 1, 2}, {0, 0, 1, 2}, {0, 1, 2, 4}, {-1, 0, 1, 2}})
        EXPECT_FALSE(store.permute(bad));
    // After the rejected calls, the order from the accepted permute still stands.
    EXPECT_EQ(store.cell(0, 0), QStringLiteral("2"));
    EXPECT_EQ(store.cell(3, 0), QStringLiteral("1"));
}

// Random edits checked against a vector of string lists after every step.
TEST(RowStore, BehavesLikeAListOfRows)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const int columns = std::uniform_int_distribution<int>(1, 6)(rng);
        RowStore store(columns);
        Model model;
        for (int step = 0; step < 300; ++step) {
            const int rows = int(model.size());
            // anyRow returns 0 on an empty model, but it is only called when rows > 0.
            const auto anyRow = [&] { return std::uniform_int_distribution<int>(0, std::max(rows - 1, 0))(rng); };
            // Of the ten outcomes, two append, one inserts, three set a cell, one replaces a row,
            // one removes, one permutes and one compacts, so cell rewrites that leave garbage are
            // the most common step.
            switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
            case 0:
            case 1: {
                // Appends may carry one cell more than the columns, so truncation is exercised.
                // Inserts and row replacements stay within the column count.
                const QStringList cells = sampleRow(rng, columns + 1);
                store.appendRow(cells);
                model.push_back(padded(cells, columns));
                break;
            }
            case 2: {
                // The position may equal the row count, which inserts at the end.
                const int at = std::uniform_int_distribution<int>(0, rows)(rng);
                const QStringList cells = sampleRow(rng, columns);
                ASSERT_TRUE(store.insertRow(at, cells));
                model.insert(model.begin() + at, padded(cells, columns));
                break;
            }
            case 3:
            case 4:
            case 5:
                if (rows > 0) {
                    const int r = anyRow();
                    const int c = std::uniform_int_distribution<int>(0, columns - 1)(rng);
                    const QString text = sampleText(rng);
                    ASSERT_TRUE(store.setCell(r, c, text));
                    model[std::size_t(r)][c] = text;
                }
                break;
            case 6:
                if (rows > 0) {
                    const int r = anyRow();
                    const QStringList cells = sampleRow(rng, columns);
                    ASSERT_TRUE(store.setRow(r, cells));
                    model[std::size_t(r)] = padded(cells, columns);
                }
                break;
            case 7:
                if (rows > 0) {
                    const int first = anyRow();
                    // The count runs from 0 to min(3, rows - first), so it covers removals of
                    // nothing and removals reaching exactly the last row.
                    const int count = std::uniform_int_distribution<int>(0, std::min(3, rows - first))(rng);
                    ASSERT_TRUE(store.removeRows(first, count));
                    model.erase(model.begin() + first, model.begin() + first + count);
                }
                break;
            case 8: {
                std::vector<int> order(model.size());
                std::iota(order.begin(), order.end(), 0);
                std::shuffle(order.begin(), order.end(), rng);
                ASSERT_TRUE(store.permute(order));
                Model moved;
                for (const int old : order)
                    moved.push_back(model[std::size_t(old)]);
                model = std::move(moved);
                break;
            }
            case 9:
                // compact() must leave no garbage, and the comparison after the switch shows that
                // it kept every cell.
                store.compact();
                EXPECT_EQ(store.garbageBytes(), 0);
                break;
            }
            expectSame(store, model);
            // Stops this seed's run at the first fatal mismatch, since the model and store no
            // longer agree after it.
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(RowStore, RewritesDoNotPileUpGarbage)
{
    RowStore store(48);
    QStringList other;
    for (int c = 0; c < 48; ++c)
        other.append(QStringLiteral("c%1").arg(c));
    store.appendRow(other);
    store.appendRow(other);
    store.appendRow(other);
    // About 3 MB of rewritten cells in all; without compaction they would all stay held.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(store.setCell(1, 47, QString(1000, QChar(u'a' + i % 26))));
    // No compact() is called, so garbage staying under 128 KiB shows that setCell reclaims space
    // on its own during repeated rewrites.
    EXPECT_LT(store.garbageBytes(), 128 * 1024);
    EXPECT_LT(store.memoryUsage(), 512 * 1024);
    QStringList changed = other;
    // The last write used the letter 'a' + 999 % 26, which is 'a' + 11, the letter 'l'.
    changed[47] = QString(1000, QChar(u'a' + 999 % 26));
    expectSame(store, {other, changed, other});
}

TEST(RowStore, HoldsRowsLargerThanAChunk)
{
    RowStore store(3);
    const QString huge(5 * 1024 * 1024, u'x');
    store.appendRow({QStringLiteral("before")});
    store.appendRow({QStringLiteral("a"), huge, QStringLiteral("b")});
    for (int i = 0; i < 100; ++i)
        store.appendRow({QString::number(i)});
    // Rows on both sides of the oversized one must still read back, including the last of the 100
    // appended after it.
    EXPECT_EQ(store.cell(0, 0), QStringLiteral("before"));
    EXPECT_EQ(store.cell(1, 1), huge);
    EXPECT_EQ(store.cell(1, 2), QStringLiteral("b"));
    EXPECT_EQ(store.cell(101, 0), QStringLiteral("99"));
    // The large row costs its own size, not a chunk rounded up beyond it.
    EXPECT_LT(store.memoryUsage(), huge.size() + 1024 * 1024);
}

TEST(RowStore, CopiedRowsAreIndependentAndInTheOrderGiven)
{
    RowStore store(3);
    // The colour mode is set before copying to show that copyRows carries it over.
    store.setColourMode(ListColourMode::SubsetRed);
    const QString huge(3 * 1024 * 1024, u'鞋');
    store.appendRow({QStringLiteral("a"), QStringLiteral("甲"), QString()});
    store.appendRow(QStringList{});
    store.appendRow({QStringLiteral("c"), huge, QStringLiteral("尾")});
    store.setCell(0, 1, QStringLiteral("改过的甲")); // a rewritten row leaves garbage behind

    // Indexes may repeat and come in any order: row 2 is copied twice. Row 1, appended from an
    // empty list, comes back as three empty cells.
    const RowStore copied = store.copyRows({2, 0, 2, 1});
    // Changes to the source after copying must not reach the copy.
    store.setCell(2, 2, QStringLiteral("后改"));
    store.removeRow(0);

    expectSame(copied, {{QStringLiteral("c"), huge, QStringLiteral("尾")},
                        {QStringLiteral("a"), QStringLiteral("改过的甲"), QString()},
                        {QStringLiteral("c"), huge, QStringLiteral("尾")},
                        {QString(), QString(), QString()}});
    EXPECT_EQ(copied.colourMode(), ListColourMode::SubsetRed);
    // The copy holds no garbage, although the source had some from the rewrite of row 0.
    EXPECT_EQ(copied.garbageBytes(), 0);
    // copy() takes every row of the source, which has two left after the removal.
    EXPECT_EQ(store.copy().rowCount(), 2);
}

TEST(RowStore, RemovingAllRowsFreesTheChunks)
{
    RowStore store(2);
    // This baseline is the usage of an empty store.
    const qint64 empty = store.memoryUsage();
    for (int i = 0; i < 10000; ++i)
        store.appendRow({QString::number(i), QStringLiteral("鞋底")});
    EXPECT_GT(store.memoryUsage(), empty + 100000);
    store.removeRows(0, store.rowCount());
    // Usage must return exactly to the empty baseline, not merely shrink.
    EXPECT_EQ(store.memoryUsage(), empty);
}

TEST(RowStore, ManyColumnsOfShortTextsStayCompact)
{
    // That makes 600000 cells, so the bound at the end allows fewer than 8 bytes a cell, about 4.8
    // MB in all.
    constexpr int kColumns = 300;
    constexpr int kRows = 2000;
    RowStore store(kColumns);
    QStringList cells;
    for (int c = 0; c < kColumns; ++c)
        cells.append(c % 3 == 0 ? QString() : QString::number(c % 100));
    for (int r = 0; r < kRows; ++r) {
        cells[kColumns - 1] = QString::number(r);
        store.appendRow(cells);
    }
    EXPECT_EQ(store.cell(kRows - 1, kColumns - 1), QString::number(kRows - 1));
    // Column 200 has 200 % 3 = 2, so it is filled with 200 % 100 = "0". Column 201 has 201 % 3 =
    // 0, so it is empty.
    EXPECT_EQ(store.cell(7, 200), QStringLiteral("0"));
    EXPECT_EQ(store.cell(7, 201), QString());
    // A few bytes per cell; an object per cell would take tens.
    EXPECT_LT(store.memoryUsage(), qint64(kRows) * kColumns * 8);
}

TEST(RowStore, ZeroColumnsStillCountsRows)
{
    // With no columns every text is dropped, yet rows are still counted, and permute and compact
    // still work on them.
    RowStore store(0);
    store.appendRow({QStringLiteral("ignored")});
    store.appendRow(QStringList{});
    EXPECT_EQ(store.rowCount(), 2);
    EXPECT_TRUE(store.row(0).isEmpty());
    EXPECT_TRUE(store.permute({1, 0}));
    store.compact();
    EXPECT_EQ(store.rowCount(), 2);
}

TEST(RowStore, MovesToANewOwnerWhole)
{
    RowStore loaded(2);
    loaded.appendRow({QStringLiteral("a"), QStringLiteral("b")});
    loaded.setColourMode(ListColourMode::SubsetRed);
    // Moving leaves the source with no rows, while the colour mode goes with the contents.
    RowStore shown(std::move(loaded));
    EXPECT_EQ(loaded.rowCount(), 0);
    EXPECT_EQ(shown.cell(0, 1), QStringLiteral("b"));
    EXPECT_EQ(shown.colourMode(), ListColourMode::SubsetRed);

    RowStore other(5);
    // Move assignment replaces the target's five columns with the source's two, and the target
    // stays usable for appends.
    other = std::move(shown);
    EXPECT_EQ(other.columnCount(), 2);
    EXPECT_EQ(other.cell(0, 0), QStringLiteral("a"));
    other.appendRow({QStringLiteral("c")});
    EXPECT_EQ(other.cell(1, 0), QStringLiteral("c"));
}

TEST(RowStore, ColourModeStartsBlue)
{
    RowStore store(1);
    EXPECT_EQ(store.colourMode(), ListColourMode::WholeTableBlue);
    store.setColourMode(ListColourMode::SubsetRed);
    // clear() leaves the colour mode as it was.
    store.clear();
    EXPECT_EQ(store.colourMode(), ListColourMode::SubsetRed);
}

TEST(RowStore, EncodedRowsReadBackLikeAppendedOnes)
{
    // Rows encoded elsewhere (several into one buffer, as reader threads do) and appended by
    // their bytes read back exactly like rows appended as texts, short and overlong rows included.
    std::mt19937 rng(7);
    const int columns = 5;
    RowStore direct(columns);
    RowStore encoded(columns);
    Model model;
    for (int r = 0; r < 200; ++r) {
        const QStringList cells = sampleRow(rng, columns + 2);
        // Both stores get the same views, so any difference comes from the encoded path alone.
        std::vector<QStringView> views(cells.begin(), cells.end());
        direct.appendRow(views);
        // The prefix makes the row start mid-buffer. That shows encodeRow appends to the buffer,
        // and that the row's own bytes, cut out by substr, are enough to append it.
        std::string buffer = "prefix";
        const std::size_t start = buffer.size();
        RowStore::encodeRow(views, columns, buffer);
        encoded.appendEncodedRow(std::string_view(buffer).substr(start));
        model.push_back(padded(cells, columns));
    }
    expectSame(encoded, model);
    expectSame(direct, model);
    // Rows appended from bytes must accept edits like any other row.
    EXPECT_TRUE(encoded.setCell(3, 2, u"改"));
    model[3][2] = QStringLiteral("改");
    expectSame(encoded, model);
}

TEST(RowStore, RemovesARowSetLikeOneByOneFromTheHighest)
{
    struct Case {
        std::vector<int> rows;
        bool accepted;
    };
    // removeRowSet takes strictly ascending indexes inside the rows, an empty set included.
    // Descending order, duplicates, indexes past the end and negative ones are refused and leave
    // the store unchanged.
    const Case cases[] = {
        {{}, true},
        {{0}, true},
        {{9}, true},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
        {{1, 2, 5, 8}, true},
        {{3, 2}, false},  // not ascending
        {{2, 2}, false},  // twice
        {{4, 10}, false}, // past the end
        {{-1, 3}, false},
    };
    for (const Case &c : cases) {
        RowStore store(2);
        Model model;
        for (int r = 0; r < 10; ++r) {
            const QStringList row{QString::number(r), QStringLiteral("行%1").arg(r)};
            store.appendRow(row);
            model.push_back(row);
        }
        EXPECT_EQ(store.removeRowSet(c.rows), c.accepted);
        if (c.accepted) {
            // Erasing from the highest index first keeps the lower indexes valid while the model
            // shrinks.
            for (auto it = c.rows.rbegin(); it != c.rows.rend(); ++it)
                model.erase(model.begin() + *it);
        }
        expectSame(store, model);
    }
}

namespace {

// Every change of texts, rows or order gives a new stamp; reading, the colour and a move do not.
TEST(RowStore, ContentStampFollowsEveryChangeOfTheRows)
{
    RowStore store(2);
    store.appendRow(QStringList{QStringLiteral("a"), QStringLiteral("1")});
    store.appendRow(QStringList{QStringLiteral("b"), QStringLiteral("2")});
    store.appendRow(QStringList{QStringLiteral("c"), QStringLiteral("3")});
    // Every stamp seen so far is kept, so a new one must differ from all of them, not just the
    // last.
    std::vector<std::uint64_t> seen{store.contentStamp()};
    const auto expectNew = [&](const char *what) {
        const std::uint64_t stamp = store.contentStamp();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), stamp), 0) << what;
        // Reading the stamp twice must give the same value, so asking for it is not itself a
        // change.
        EXPECT_EQ(store.contentStamp(), stamp) << what << ": asked twice";
        seen.push_back(stamp);
    };
    const auto expectSameStamp = [&](const char *what) { EXPECT_EQ(store.contentStamp(), seen.back()) << what; };

    store.appendRow(QStringList{QStringLiteral("d")});
    expectNew("appendRow");
    std::string encoded;
    RowStore::encodeRow(std::vector<QStringView>{u"e"}, 2, encoded);
    store.appendEncodedRow(encoded);
    expectNew("appendEncodedRow");
    store.insertRow(1, QStringList{QStringLiteral("x")});
    expectNew("insertRow");
    store.setRow(0, QStringList{QStringLiteral("y")});
    expectNew("setRow");
    store.setCell(2, 1, u"z");
    expectNew("setCell");
    // Six rows exist at this point (three plus d, e and x), so the order has six entries and swaps
    // the first two.
    store.permute({1, 0, 2, 3, 4, 5});
    expectNew("permute");
    store.removeRow(5);
    expectNew("removeRows");
    store.removeRowSet({0, 2});
    expectNew("removeRowSet");

    (void)store.row(0);
    store.setColourMode(ListColourMode::SubsetRed);
    store.reserve(100);
    // A zero-count removal changes no rows, so it must not change the stamp either.
    store.removeRows(0, 0);
    expectSameStamp("reading, colour, reserve, removing nothing");
    // The moved-to store keeps the stamp of the rows it received, while the emptied source must
    // report a different one.
    RowStore moved = std::move(store);
    EXPECT_EQ(moved.contentStamp(), seen.back());
    EXPECT_NE(store.contentStamp(), seen.back()) << "the emptied store names other rows";
    const RowStore copy = moved.copy();
    // A copy has the same rows but still gets its own stamp.
    EXPECT_NE(copy.contentStamp(), moved.contentStamp());
    moved.clear();
    // Clearing the rows is a change and gives a stamp not seen before.
    EXPECT_NE(moved.contentStamp(), seen.back());
}

} // namespace
