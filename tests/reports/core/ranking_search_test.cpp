#include "reports/core/ranking_search.h"

#include "common/stats/sales_ranking.h"

#include <gtest/gtest.h>

namespace {

RowStore rankingOf(const QStringList &keys)
{
    RowStore rows(ranking_columns::Count);
    for (int i = 0; i < keys.size(); ++i)
        rows.appendRow(QStringList{QString::number(i + 1), keys[i], "1", "1"});
    return rows;
}

TEST(RankingSearchTest, TypedTextIsAPatternFoundAnywhereInAKey)
{
    const RowStore rows = rankingOf({"A-100", "b200", "", "甲厂(北)", "a.1", "C300"});
    struct Case {
        const char *typed;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {".", {"A-100", "b200", "甲厂(北)", "a.1", "C300"}},
        {"0", {"A-100", "b200", "C300"}},
        {"a", {"A-100", "a.1"}},             // letters in either case
        {"a\\.", {"a.1"}},                    // an escaped point is a point
        {"b2|c3", {"b200", "C300"}},          // ".*(?:b2|c3).*": an alternation finds either
        {"(b2|c3)", {"b200", "C300"}},
        {"^a", {"A-100", "a.1"}},
        {"甲厂\\(", {"甲厂(北)"}},
        {"(", {}},                            // no valid pattern: no suggestions
        {"[", {}},
        {"zzz", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(findRankingMatches(rows, QString::fromUtf8(c.typed)), c.expected) << c.typed;
}

TEST(RankingSearchTest, RunawayPatternsGiveUpInsteadOfHanging)
{
    // Exponential backtracking: without a step limit each key would take hours.
    const RowStore rows = rankingOf({QString(40, u'a'), QString(40, u'a') + "!", "ab"});
    EXPECT_EQ(findRankingMatches(rows, u"(a+)+b"), QStringList{"ab"});
    EXPECT_EQ(findRankingMatches(rows, u"(a|aa)*c"), QStringList{});
    // Over the step limit on one key: no suggestions at all, not the keys before it.
    const RowStore withRunaway = rankingOf({"a#", QString(40, u'a') + "b#", "aa#"});
    EXPECT_EQ(findRankingMatches(withRunaway, u"((a+)+)+#"), QStringList{});
    EXPECT_EQ(findRankingMatches(withRunaway, u"b#"), QStringList{QString(40, u'a') + "b#"});
}

TEST(RankingSearchTest, RowsAreFoundByTheExactKey)
{
    const RowStore rows = rankingOf({"A", "a", "A ", ""});
    EXPECT_EQ(findRankingRow(rows, u"a"), 1);
    EXPECT_EQ(findRankingRow(rows, u"A "), 2);
    EXPECT_EQ(findRankingRow(rows, u""), 3);
    EXPECT_EQ(findRankingRow(rows, u"B"), -1);
}

} // namespace
