/*
 * Covers the detail-list load from settings to rows. The tests check when a reload is needed, and
 * how prepareDetailListLoad reads the saved sort order and sales run mode from the account's ini
 * and writes back what it applied. They also check how loadDetailList fills, sorts, colours and
 * totals the rows, and how LoadProgressThrottle reduces progress reports to multiples of five.
 * Each settings case first removes the ini, so one case's write-back cannot become the next case's
 * input.
 */
#include "common/store/account_settings.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/load_progress_throttle.h"
#include "tests/ledgers/ledger_test_account.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A load is skipped only when force is off and the row count equals the record count, 0 and 0
// included. Any mismatch, such as 12 records against 11 rows or 0 against 3, loads, and so does
// force.
TEST(DetailListLoadTest, ForceFlagSkipsOnlyWhenRowsMatchRecords)
{
    struct Case {
        bool force;
        int records;
        int rows;
        bool loads;
    };
    const Case cases[] = {
        {false, 12, 12, false}, {false, 0, 0, false}, {false, 12, 11, true},
        {false, 0, 3, true},    {true, 12, 12, true}, {true, 0, 0, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(detailListNeedsLoad(c.force, c.records, c.rows), c.loads) << c.force << ' ' << c.records << ' ' << c.rows;
}

class SettingsRepairTest : public ::testing::Test {
protected:
    LedgerTestAccount account;
    // This is the file the account's settings are read from: the tests expect its values to change
    // after prepareDetailListLoad.
    IniFile ini{account.folder() + QStringLiteral("程序配置.ini")};

    void SetUp() override { ASSERT_TRUE(account.isReady()); }
};

TEST_F(SettingsRepairTest, SavedOrderIsAppliedAndStoredAsApplied)
{
    struct Case {
        const char16_t *stored; // nullptr: no key
        ListSortOrder applied;
        const char16_t *storedAfter;
    };
    // A missing key applies Forward and writes 正向. Any unknown or empty text applies None and is
    // rewritten as 不排序.
    const Case cases[] = {
        {nullptr, ListSortOrder::Forward, u"正向"},  {u"正向", ListSortOrder::Forward, u"正向"},
        {u"逆向", ListSortOrder::Reverse, u"逆向"},  {u"不排序", ListSortOrder::None, u"不排序"},
        {u"abc", ListSortOrder::None, u"不排序"},    {u"", ListSortOrder::None, u"不排序"},
    };
    // Each side runs the same cases under its own ini section.
    for (const LedgerSide side : {LedgerSide::Sales, LedgerSide::Purchase}) {
        const QString section = side == LedgerSide::Sales ? u"销售管理"_s : u"进货管理"_s;
        for (const Case &c : cases) {
            QFile::remove(ini.path());
            if (c.stored) {
                ASSERT_TRUE(ini.setValue(section, u"排列顺序", QString::fromUtf16(c.stored)));
            }
            AccountSettings settings(account.folder());
            EXPECT_EQ(prepareDetailListLoad(settings, side).order, c.applied);
            EXPECT_EQ(ini.value(section, u"排列顺序"), QString::fromUtf16(c.storedAfter));
        }
    }
}

TEST_F(SettingsRepairTest, InvalidLoadModeBecomesNormalAndIsRewritten)
{
    struct Case {
        const char16_t *stored;
        SalesLoadMode mode;
        const char16_t *storedAfter;
    };
    // Only the exact 普通模式 and 极速模式 are accepted. The shortened 极速 or an empty text become Normal,
    // and the key is rewritten as 普通模式.
    const Case cases[] = {
        {nullptr, SalesLoadMode::Normal, u"普通模式"},      {u"普通模式", SalesLoadMode::Normal, u"普通模式"},
        {u"极速模式", SalesLoadMode::Fast, u"极速模式"},    {u"极速", SalesLoadMode::Normal, u"普通模式"},
        {u"", SalesLoadMode::Normal, u"普通模式"},
    };
    for (const Case &c : cases) {
        QFile::remove(ini.path());
        if (c.stored) {
            ASSERT_TRUE(ini.setValue(u"销售管理", u"运行模式", QString::fromUtf16(c.stored)));
        }
        AccountSettings settings(account.folder());
        EXPECT_EQ(prepareDetailListLoad(settings, LedgerSide::Sales).mode, c.mode);
        EXPECT_EQ(ini.value(u"销售管理", u"运行模式"), QString::fromUtf16(c.storedAfter));
    }
}

// A purchase load reads no sales run mode, so the invalid 极速 stays as stored.
TEST_F(SettingsRepairTest, PurchaseLoadLeavesTheSalesModeAlone)
{
    ASSERT_TRUE(ini.setValue(u"销售管理", u"运行模式", u"极速"_s));
    AccountSettings settings(account.folder());
    prepareDetailListLoad(settings, LedgerSide::Purchase);
    EXPECT_EQ(ini.value(u"销售管理", u"运行模式"), u"极速");
}

// orderSaved and modeSaved tell the load whether writing the applied value back succeeded.
TEST_F(SettingsRepairTest, AWriteBackThatFailsIsToldToTheLoad)
{
    AccountSettings settings(account.folder());
    const DetailListLoadRequest saved = prepareDetailListLoad(settings, LedgerSide::Sales);
    EXPECT_TRUE(saved.orderSaved);
    EXPECT_TRUE(saved.modeSaved);

    // Something that is no file stands where 程序配置.ini should be.
    QFile::remove(ini.path());
    // A directory at the ini's path makes both writes fail. The order applied is still Forward,
    // the value for a missing key, because the removed file left no key.
    ASSERT_TRUE(QDir().mkpath(ini.path()));
    const DetailListLoadRequest failed = prepareDetailListLoad(settings, LedgerSide::Sales);
    EXPECT_FALSE(failed.orderSaved);
    EXPECT_FALSE(failed.modeSaved);
    EXPECT_EQ(failed.order, ListSortOrder::Forward);
}

class LoadTest : public ::testing::Test {
protected:
    LedgerTestAccount account;

    void SetUp() override
    {
        ASSERT_TRUE(account.isReady());
        // Record order is not date order; two records share a day.
        ASSERT_TRUE(account.addSale(QDate(2024, 3, 5), u"乙"_s, u"10"_s, u"2.5"_s, u"1"_s, {{36, u"4"_s}, {20, u"6"_s}}));
        // A quantity of "abc" and, in record 4, an empty amount test how the totals treat text
        // that is not a number.
        ASSERT_TRUE(account.addSale(QDate(2023, 1, 9), u"甲"_s, u"abc"_s, u"0.7"_s, u"2"_s));
        ASSERT_TRUE(account.addSale(QDate(2024, 11, 30), u"丙"_s, u"5"_s, u"0.9"_s, u"3"_s));
        ASSERT_TRUE(account.addSale(QDate(2024, 3, 5), u"丁"_s, u"1"_s, u""_s, u"4"_s));
    }

    // Chunks of two records split the four records into two reads. A zero interval lets every step
    // the throttle permits reach the progress hook.
    DetailListLoadResult load(ListSortOrder order, SalesLoadMode mode = SalesLoadMode::Normal,
                              std::vector<std::pair<int, int>> *progress = nullptr)
    {
        DetailListLoadHooks hooks;
        hooks.read.chunkRecords = 2;
        hooks.progressIntervalMs = 0;
        if (progress)
            hooks.progress = [progress](int step, int total) { progress->push_back({step, total}); };
        return loadDetailList(account.table(TableId::SalesDetail), {LedgerSide::Sales, mode, order}, hooks);
    }

    static QStringList codes(const RowStore &rows)
    {
        QStringList list;
        // Column 47 is where these rows show the code given to addSale.
        for (int r = 0; r < rows.rowCount(); ++r)
            list.append(rows.cell(r, 47));
        return list;
    }
};

TEST_F(LoadTest, SavedOrderSortsByDateAfterTheFill)
{
    EXPECT_EQ(codes(load(ListSortOrder::None).rows), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    // Record 4 shares its day with record 1 and goes after it, as the list sort puts a key after
    // the first equal key it meets; descending is the exact reverse.
    EXPECT_EQ(codes(load(ListSortOrder::Forward).rows), QStringList({u"2"_s, u"1"_s, u"4"_s, u"3"_s}));
    EXPECT_EQ(codes(load(ListSortOrder::Reverse).rows), QStringList({u"3"_s, u"4"_s, u"1"_s, u"2"_s}));
}

TEST_F(LoadTest, ResultIsBlueCompleteAndTotalled)
{
    const DetailListLoadResult result = load(ListSortOrder::Forward);
    EXPECT_TRUE(result.complete);
    EXPECT_TRUE(result.sorted);
    EXPECT_EQ(result.recordCount, 4);
    EXPECT_EQ(result.rows.colourMode(), ListColourMode::WholeTableBlue);
    EXPECT_EQ(result.totals.rows, 4);
    // Quantities are 10 + 0 + 5 + 1 = 16 and amounts are 2.5 + 0.7 + 0.9 + 0 = 4.1, so text that
    // is not a number counts as 0.
    EXPECT_EQ(result.totals.quantity.text(), u"16"); // "abc" counts 0
    EXPECT_EQ(result.totals.amount.text(), u"4.1");
    // After the Forward sort the row order is records 2, 1, 4, 3, so row 2 is record 4, dated
    // 2024-3-5.
    EXPECT_EQ(result.rows.cell(2, 0), u"2024年3月5日");
}

// Fast mode keeps record 1's size 36 but leaves size 20 empty.
TEST_F(LoadTest, FastModeLoadsOnlyTheCommonSizes)
{
    const DetailListLoadResult normal = load(ListSortOrder::None, SalesLoadMode::Normal);
    EXPECT_EQ(normal.rows.cell(0, salesSizeColumn(20)), u"6");
    EXPECT_EQ(normal.rows.cell(0, salesSizeColumn(36)), u"4");
    const DetailListLoadResult fast = load(ListSortOrder::None, SalesLoadMode::Fast);
    EXPECT_EQ(fast.rows.cell(0, salesSizeColumn(20)), u"");
    EXPECT_EQ(fast.rows.cell(0, salesSizeColumn(36)), u"4");
}

// With 13 records the multiples reached are 5 and 10. 13 is not a multiple of five, so the last
// report is 10, not 13.
TEST_F(LoadTest, ProgressEndsWithTheLastMultipleOfFive)
{
    for (int i = 5; i <= 13; ++i)
        ASSERT_TRUE(account.addSale(QDate(2022, 1, 1), u"戊"_s, u"1"_s, u"1"_s, QString::number(i)));
    std::vector<std::pair<int, int>> progress;
    load(ListSortOrder::None, SalesLoadMode::Normal, &progress);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(10, 13));
    for (const auto &[step, total] : progress)
        EXPECT_EQ(step % 5, 0);
}

// Steps reported for a load of `total` records whose rows arrive `batch` at a time.
std::vector<int> stepsShown(int total, int batch, int intervalMs)
{
    LoadProgressThrottle throttle(total, intervalMs);
    std::vector<int> shown;
    // The running count grows by batch and is capped at total, so the last call is always exactly
    // total: total 13 with batch 4 gives 4, 8, 12, 13.
    for (int done = batch; done < total + batch; done += batch) {
        if (const auto step = throttle.advance(std::min(done, total)))
            shown.push_back(*step);
    }
    return shown;
}

TEST(LoadProgressThrottleTest, ShowsMultiplesOfFiveEndingWithTheLargest)
{
    struct Case {
        int total;
        int batch;
        int intervalMs;
        std::vector<int> shown;
    };
    // Totals under 5 report nothing. An hour-long interval lets through only the final and largest
    // multiple: 1003 ends at 1000, and 1000 reports 1000.
    const Case cases[] = {
        {0, 1, 0, {}},
        {4, 1, 0, {}},
        {5, 1, 0, {5}},
        {13, 1, 0, {5, 10}},
        {13, 4, 0, {5, 10}},   // 4, 8, 12, 13 done: steps 5 (at 8) and 10 (at 12)
        {12, 12, 0, {10}},
        {1003, 100, 3600000, {1000}}, // an interval longer than the load: only the last step
        {1000, 7, 3600000, {1000}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stepsShown(c.total, c.batch, c.intervalMs), c.shown) << c.total << '/' << c.batch;
}

// For a total of 20: 12 reports 10. Then 9 is lower and reports nothing. 14 has not reached 15 and
// reports nothing. 35 is capped at 20 and reports 20. A repeated 20 reports nothing.
TEST(LoadProgressThrottleTest, NeverGoesBackOrBeyondTheTotal)
{
    LoadProgressThrottle throttle(20, 0);
    EXPECT_EQ(throttle.advance(12), 10);
    EXPECT_EQ(throttle.advance(9), std::nullopt);
    EXPECT_EQ(throttle.advance(14), std::nullopt);
    EXPECT_EQ(throttle.advance(35), 20);
    EXPECT_EQ(throttle.advance(20), std::nullopt);
}

} // namespace
