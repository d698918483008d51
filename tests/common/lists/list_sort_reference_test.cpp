// The fast sort against the plain insertion sort it must reproduce: every key inserted one by
// one into a sorted key list, each comparison converting the texts anew. O(n^2), test sizes only.

#include "common/lists/list_sort.h"
#include "common/text/date_text.h"
#include "common/text/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// A text that does not parse counts as 0, so it ties with any date that converts to 0.
double dateValue(const QString &text)
{
    const auto dateTime = parseDateTimeText(text);
    return dateTime ? oleDateFromDateTime(*dateTime) : 0.0;
}

// 1-based place for `key` in the ascending `keys`, from 1 to n + 1.
int findSortedInsertPosition(const std::vector<QString> &keys, const QString &key, int keyKind, bool caseSensitive)
{
    const int n = int(keys.size());
    if (n == 0)
        return 1;
    // Sign of key against keys[at], 1-based, with the tolerance for numbers and dates.
    const auto compare = [&](int at) {
        const QString &other = keys[std::size_t(at - 1)];
        if (keyKind == SortByText)
            return compareListTexts(key, other, caseSensitive);
        const double d = keyKind == SortByNumber ? numberFromText(key) - numberFromText(other)
                                                 : dateValue(key) - dateValue(other);
        if (std::fabs(d) <= 1e-7)
            return 0;
        return d < -1e-7 ? -1 : 1;
    };
    // A key equal to or above the last key is appended, so ties with the largest key keep list
    // order.
    if (compare(n) >= 0)
        return n + 1;
    // A key equal to or below the first key goes in front of it, which is why ties on the smallest
    // key come out reversed. For keys 2, 1, 1 the rows come out 2, 1, 0.
    if (compare(1) <= 0)
        return 1;
    // The bisection keeps keys[lo] < key < keys[hi] (1-based) until the two are adjacent. An equal
    // key met at mid stops it and the key goes just after that one, so within a run of ties the
    // placement depends on which equal key is probed. Example: after 1, 9, 5 the list is 1 5 9. A
    // second 5 probes mid 2, finds the equal key and lands at place 3. A third 5 probes mid 2 of 1
    // 5 5 9 and also lands at place 3, in front of the previous 5.
    int lo = 1;
    int hi = n;
    while (lo < hi - 1) {
        const int mid = (lo + hi) / 2;
        const int c = compare(mid);
        if (c == 0) {
            lo = mid;
            break;
        }
        if (c < 0)
            hi = mid;
        else
            lo = mid;
    }
    return lo + 1;
}

std::vector<int> referenceOrder(const std::vector<QString> &cells, int keyKind, bool ascending, bool caseSensitive)
{
    // Any key kind outside 0 to 3 is treated as text; the random test feeds kind 7 to hold the
    // sort to the same rule.
    if (keyKind < 0 || keyKind > 3)
        keyKind = SortByText;
    std::vector<QString> keyList;
    std::vector<int> rowList;
    for (int i = 1; i <= int(cells.size()); ++i) {
        const QString &text = cells[std::size_t(i - 1)];
        // No key list is kept for true/false. Only the exact text 假 is appended, at place i, the
        // current end. Every other text goes to the front, so non-假 rows come out in reverse list
        // order and 假 rows in list order. For 真 假 真 假 the result is rows 2, 0, 1, 3.
        if (keyKind == SortByTrueFalse) {
            const int place = text == QStringLiteral("假") ? i : 1;
            rowList.insert(rowList.begin() + (place - 1), i - 1);
            continue;
        }
        const int place = findSortedInsertPosition(keyList, text, keyKind, caseSensitive);
        keyList.insert(keyList.begin() + (place - 1), text);
        rowList.insert(rowList.begin() + (place - 1), i - 1);
    }
    // Descending is the exact reverse of the ascending result, ties included, not a separate sort.
    if (!ascending)
        std::reverse(rowList.begin(), rowList.end());
    return rowList;
}

// Small value sets, so that most keys have equals. The values within 1e-7 of each other
// (0 and 0.00000005, 1 and 1.00000008) are never joined into a longer chain by a third value.
const QStringList &valuesFor(int keyKind)
{
    static const QStringList numbers = {
        QStringLiteral("0"), QStringLiteral("0.00000005"), QStringLiteral("1"), QStringLiteral("1.00000008"),
        QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("-1"),
        QStringLiteral("2.5"), QStringLiteral("abc"), QString(), QStringLiteral("12双"),
    };
    static const QStringList texts = {
        QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("B"),
        QStringLiteral("ab"), QStringLiteral("aB"), QStringLiteral("10"), QStringLiteral("9"),
        QStringLiteral("啊"), QStringLiteral("一"), QStringLiteral("鞋底"), QStringLiteral("鞋"),
        QString(), QStringLiteral("_"), QStringLiteral("Z"),
    };
    static const QStringList dates = {
        QStringLiteral("2024年3月5日"), QStringLiteral("2024年03月05日"), QStringLiteral("2024年3月6日"),
        QStringLiteral("2023年12月31日"), QStringLiteral("2024年3月5日 8:30:00"), QStringLiteral("2024-3-5"),
        QStringLiteral("abc"), QString(), QStringLiteral("1899年12月30日"), QStringLiteral("2023年5月17日"),
    };
    // 假 with a trailing space, the empty text and x must all count as not 假.
    static const QStringList trueFalse = {
        QStringLiteral("真"), QStringLiteral("假"), QString(), QStringLiteral("假 "), QStringLiteral("x"),
    };
    switch (keyKind) {
    case SortByNumber:
        return numbers;
    case SortByDateTime:
        return dates;
    case SortByTrueFalse:
        return trueFalse;
    default:
        return texts;
    }
}

void expectSameOrder(int keyKind, const std::vector<QString> &cells, bool ascending, bool caseSensitive)
{
    // Column 0 carries each row's original index and column 2 a label built from it. After the
    // sort the old index is read back, and both other cells are checked to have moved with it.
    RowStore store(3);
    for (std::size_t r = 0; r < cells.size(); ++r)
        store.appendRow({QString::number(r), cells[r], QStringLiteral("行%1").arg(r)});
    sortListViewColumn(store, 1, keyKind, ascending, caseSensitive);

    const std::vector<int> expected = referenceOrder(cells, keyKind, ascending, caseSensitive);
    std::vector<int> actual;
    for (int r = 0; r < store.rowCount(); ++r) {
        const int old = store.cell(r, 0).toInt();
        actual.push_back(old);
        ASSERT_EQ(store.cell(r, 1), cells[std::size_t(old)]);
        ASSERT_EQ(store.cell(r, 2), QStringLiteral("行%1").arg(old));
    }
    ASSERT_EQ(actual, expected);
}

} // namespace

TEST(ListSortReference, MatchesInsertionSortOnRandomLists)
{
    for (const int keyKind : {int(SortByNumber), int(SortByText), int(SortByDateTime), int(SortByTrueFalse), 7}) {
        const QStringList &values = valuesFor(keyKind);
        for (unsigned seed = 1; seed <= 60; ++seed) {
            // Adding the key kind to the seed gives each kind its own lists for the same seed
            // number.
            std::mt19937 rng(seed * 7919u + unsigned(keyKind));
            // Lists drawing on a few of the values give long runs of ties; all of them, more classes.
            const auto used = std::uniform_int_distribution<qsizetype>(1, values.size())(rng);
            // Every fourth seed allows up to 400 rows. The rest stay at 40 or fewer so that the
            // quadratic reference stays quick, and n may be 0.
            const int n = std::uniform_int_distribution<int>(0, seed % 4 == 0 ? 400 : 40)(rng);
            std::vector<QString> cells;
            for (int i = 0; i < n; ++i)
                cells.push_back(values[std::uniform_int_distribution<qsizetype>(0, used - 1)(rng)]);
            for (const bool ascending : {true, false}) {
                for (const bool caseSensitive : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "kind " << keyKind << " seed " << seed << " n " << n
                                                    << (ascending ? " ascending" : " descending")
                                                    << (caseSensitive ? " case-sensitive" : ""));
                    expectSameOrder(keyKind, cells, ascending, caseSensitive);
                    // Stops at the first fatal mismatch instead of repeating it for every
                    // remaining combination.
                    if (HasFatalFailure())
                        return;
                }
            }
        }
    }
}

// Many distinct keys: deep bisections and groups of every size at once.
TEST(ListSortReference, MatchesInsertionSortWithManyDistinctKeys)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        const int n = 600;
        // The spread sets the value range 0..spread for 600 rows. A spread of 2 makes almost every
        // key a tie, while one near 700 leaves most keys distinct.
        const int spread = std::uniform_int_distribution<int>(2, 700)(rng);
        std::vector<QString> cells;
        for (int i = 0; i < n; ++i)
            cells.push_back(QString::number(std::uniform_int_distribution<int>(0, spread)(rng)));
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " spread " << spread);
            expectSameOrder(SortByNumber, cells, ascending, false);
            if (HasFatalFailure())
                return;
        }
    }
}
