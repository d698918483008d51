#include "account_files.h"
#include "lunar_tables.h"

#include "common/store/account.h"
#include "common/store/account_lock.h"
#include "common/store/table_catalog.h"
#include "common/text/date_text.h"
#include "shell/core/account_listing.h"
#include "shell/core/lunar_calendar.h"
#include "shell/core/lunar_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// --- the tools ---------------------------------------------------------------------------------

// A drive root in a temporary folder with a data root; side tables are written at 1.edb.
class LunarToolsTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    Paths paths{root.path()};

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(paths.dataRoot())); }

    QString sidePath() const { return paths.lunarSideTablePath(); }

    // The side table with one record per (date, party).
    std::unique_ptr<RecordTable> makeSide(const std::vector<std::pair<QDate, QString>> &records)
    {
        std::vector<std::tuple<QDate, QString, QString>> coded;
        for (const auto &[date, party] : records)
            coded.emplace_back(date, party, QStringLiteral("x"));
        return makeLunarSalesTable(sidePath(), coded);
    }

    // A sales table in `dir` with one record per (date, party), their 系统编码 "1", "2", ...
    static std::unique_ptr<RecordTable> makeSales(const QTemporaryDir &dir,
                                                  const std::vector<std::pair<QDate, QString>> &records)
    {
        std::vector<std::tuple<QDate, QString, QString>> coded;
        for (const auto &[date, party] : records)
            coded.emplace_back(date, party, QString::number(coded.size() + 1));
        return makeLunarSalesTable(dir.path() + u"/销售详细.edb"_s, coded);
    }

    // The conversion of `records` of `sales` into the side table, which must exist.
    LunarToolResult convert(const RecordTable &sales, const std::vector<int> &records,
                            const LunarProgress &progress = {}) const
    {
        const std::optional<LunarToolResult> result = convertSalesToLunar(sidePath(), sales, records, progress);
        EXPECT_TRUE(result);
        return result.value_or(LunarToolResult{});
    }

    struct Row {
        QString date;
        QString party;
        QString code;
        friend bool operator==(const Row &, const Row &) = default;
    };
    static std::vector<Row> rowsOf(const RecordTable &table)
    {
        std::vector<Row> rows;
        for (int n = 1; n <= table.count(); ++n) {
            const Record record = table.read(n);
            rows.push_back({dateText(record.dateTime(0).date()), record.text(fields::Party), record.text(fields::SystemCode)});
        }
        return rows;
    }

    std::vector<Row> yearRows(const QString &folderName) const
    {
        auto table = RecordTable::open(paths.dataRoot() + folderName + u"/销售详细.edb"_s, QString()).table;
        return table ? rowsOf(*table) : std::vector<Row>{};
    }
};

TEST_F(LunarToolsTest, MissingForeignAndProtectedSideTables)
{
    EXPECT_FALSE(openLunarSideTable(sidePath()));

    // A directory table: opens, but is no sales table.
    ASSERT_EQ(RecordTable::create(sidePath(), emptyTableTemplate(TableId::SalesDirectory), std::nullopt), TableError::None);
    std::optional<LunarSideTable> side = openLunarSideTable(sidePath());
    ASSERT_TRUE(side);
    EXPECT_FALSE(side->table);
    EXPECT_EQ(side->error, lunar_texts::sideTableNotSales());

    // Not a table at all.
    ASSERT_TRUE(writeFile(sidePath(), QByteArray(5000, 'z')));
    side = openLunarSideTable(sidePath());
    ASSERT_TRUE(side);
    EXPECT_FALSE(side->table);
    EXPECT_EQ(side->error, lunar_texts::sideTableUnreadable());

    // A sales table with a password: not ours to write.
    ASSERT_EQ(RecordTable::create(sidePath(), emptyTableTemplate(TableId::SalesDetail), QStringLiteral("密"),
                                  KdfCost::minimal()),
              TableError::None);
    side = openLunarSideTable(sidePath());
    ASSERT_TRUE(side);
    EXPECT_FALSE(side->table);
    EXPECT_EQ(side->error, lunar_texts::sideTableUnreadable());

    ASSERT_EQ(RecordTable::create(sidePath(), emptyTableTemplate(TableId::SalesDetail), std::nullopt), TableError::None);
    side = openLunarSideTable(sidePath());
    ASSERT_TRUE(side && side->table);
    EXPECT_TRUE(side->error.isEmpty());
}

TEST_F(LunarToolsTest, ConversionCopiesTheListedRecordsAndRenumbersAll)
{
    // The sales table, its rows listed newest first; one row has no record, and one record's date
    // field is empty, which the list shows as 1899年12月30日.
    QTemporaryDir accountDir;
    auto sales = makeSales(accountDir, {{QDate(2023, 1, 21), u"甲"_s},
                                        {QDate(2023, 3, 22), u"乙"_s},
                                        {QDate(), u"丙"_s},
                                        {QDate(2023, 3, 21), u"丁"_s}});
    ASSERT_TRUE(sales);

    // The side table already holds a record, numbered anew with the others.
    ASSERT_TRUE(makeSide({{QDate(2001, 1, 1), u"旧"_s}}));
    std::vector<int> steps;
    const LunarToolResult result = convert(*sales, {4, 0, 3, 2, 1}, [&](int step, int total) {
        EXPECT_EQ(total, 5);
        steps.push_back(step);
    });
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5}));
    const std::vector<Row> expected{
        {u"2001年1月1日"_s, u"旧"_s, u"1"_s},
        {u"2023年2月28日"_s, u"丁"_s, u"2"_s},  // 二月三十, the month's last day
        {u"1899年11月28日"_s, u"丙"_s, u"3"_s}, // 30 December 1899: 己亥年冬月廿八
        {u"2023年2月1日"_s, u"乙"_s, u"4"_s},   // 闰二月初一
        {u"2022年12月30日"_s, u"甲"_s, u"5"_s},
    };
    auto side = RecordTable::open(sidePath(), QString()).table;
    ASSERT_TRUE(side);
    EXPECT_EQ(rowsOf(*side), expected);
    // Every copied text comes from the record, the size cells too.
    EXPECT_EQ(side->read(2).text(sizeFieldName(40)), u"7");
    EXPECT_EQ(side->read(2).text(fields::RecordKind), u"");
    side.reset();

    // A second run appends the rows again and numbers all seven.
    EXPECT_TRUE(convert(*sales, {4, 2}).error.isEmpty());
    side = RecordTable::open(sidePath(), QString()).table;
    ASSERT_EQ(side->count(), 7);
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(side->read(n).text(fields::SystemCode), QString::number(n));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"1.edb"_s});

    // Without a side table nothing happens.
    side.reset();
    ASSERT_TRUE(QFile::remove(sidePath()));
    EXPECT_FALSE(convertSalesToLunar(sidePath(), *sales, {1}));
    EXPECT_FALSE(QFile::exists(sidePath()));
}

// A conversion killed before its new side table took the old one's place left that new table (or
// the engine's temporary file of it) beside the side table; the next conversion removes both.
TEST_F(LunarToolsTest, ConversionRemovesWhatAKilledOneLeft)
{
    QTemporaryDir accountDir;
    auto sales = makeSales(accountDir, {{QDate(2023, 1, 21), u"甲"_s}});
    ASSERT_TRUE(sales && makeSide({}));
    const QString newPath = lunarSideTableNewPath(sidePath());
    ASSERT_TRUE(writeFile(newPath, QByteArray(3000, 'x')));
    ASSERT_TRUE(writeFile(newPath + u".tmp-0123456789abcdef"_s, QByteArray(300, 'x')));
    EXPECT_TRUE(convert(*sales, {1}).error.isEmpty());
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"1.edb"_s});
    EXPECT_EQ(RecordTable::open(sidePath(), QString()).table->count(), 1);
}

// Spring festivals and month starts where a new moon falls near midnight China time: the
// official calendar decides the stored date, and so the year folder the split puts a record in.
// 30 January 1900 is the 30th of the twelfth month of 1899, stored as 30 December 1899, day 0 of
// the file's dates: a date like any other, converted and split into its year.
TEST_F(LunarToolsTest, DaysNearMidnightNewMoonsLandInTheirOfficialYear)
{
    QTemporaryDir accountDir;
    auto sales = makeSales(accountDir, {{QDate(2027, 2, 6), u"春节"_s},
                                        {QDate(2027, 2, 5), u"除夕"_s},
                                        {QDate(2030, 2, 2), u"腊月三十"_s},
                                        {QDate(1987, 7, 26), u"闰六月初一"_s},
                                        {QDate(1900, 1, 30), u"己亥腊月三十"_s}});
    ASSERT_TRUE(sales);

    ASSERT_TRUE(makeSide({}));
    ASSERT_TRUE(convert(*sales, {1, 2, 3, 4, 5}).error.isEmpty());
    const std::vector<Row> expected{
        {u"2027年1月1日"_s, u"春节"_s, u"1"_s},
        {u"2026年12月29日"_s, u"除夕"_s, u"2"_s},
        {u"2029年12月30日"_s, u"腊月三十"_s, u"3"_s},
        {u"1987年6月1日"_s, u"闰六月初一"_s, u"4"_s},
        {u"1899年12月30日"_s, u"己亥腊月三十"_s, u"5"_s},
    };
    auto side = RecordTable::open(sidePath(), QString()).table;
    ASSERT_TRUE(side);
    EXPECT_EQ(rowsOf(*side), expected);
    EXPECT_EQ(side->read(5).rawDateTime(0), 0u) << "day 0 of the file's dates";

    const LunarToolResult split = splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Forward);
    ASSERT_TRUE(split.error.isEmpty()) << split.error.toStdString();
    EXPECT_EQ(split.skipped, 0);
    EXPECT_EQ(split.folders, (QStringList{u"2027农历特殊数据库"_s, u"2026农历特殊数据库"_s, u"2029农历特殊数据库"_s,
                                          u"1987农历特殊数据库"_s, u"1899农历特殊数据库"_s}));
    EXPECT_EQ(yearRows(u"2027农历特殊数据库"_s), (std::vector<Row>{{u"2027年1月1日"_s, u"春节"_s, u"1"_s}}));
    EXPECT_EQ(yearRows(u"2026农历特殊数据库"_s), (std::vector<Row>{{u"2026年12月29日"_s, u"除夕"_s, u"1"_s}}));
    EXPECT_EQ(yearRows(u"2029农历特殊数据库"_s), (std::vector<Row>{{u"2029年12月30日"_s, u"腊月三十"_s, u"1"_s}}));
    EXPECT_EQ(yearRows(u"1899农历特殊数据库"_s), (std::vector<Row>{{u"1899年12月30日"_s, u"己亥腊月三十"_s, u"1"_s}}));
    EXPECT_FALSE(QFileInfo::exists(paths.dataRoot() + u"2030农历特殊数据库"_s));
}

TEST_F(LunarToolsTest, SplitWritesOneAccountPerYearInListOrder)
{
    auto side = makeSide({{QDate(2023, 5, 2), u"a"_s},
                          {QDate(2021, 12, 30), u"b"_s},
                          {QDate(2023, 1, 9), u"c"_s},
                          {QDate(), u"empty"_s}, // an empty date field: 1899年12月30日 in the list
                          {QDate(2022, 7, 1), u"d"_s},
                          {QDate(2021, 3, 3), u"e"_s}});
    ASSERT_TRUE(side);
    EXPECT_EQ(lunarYearFolderNames(*side), (QStringList{u"2023农历特殊数据库"_s, u"2021农历特殊数据库"_s,
                                                        u"1899农历特殊数据库"_s, u"2022农历特殊数据库"_s}));

    int lastStep = 0;
    int lastTotal = 0;
    for (int run = 0; run < 2; ++run) {
        const LunarToolResult result = splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Forward,
                                                           [&](int step, int total) {
                                                               EXPECT_GE(step, lastStep);
                                                               lastStep = step;
                                                               lastTotal = total;
                                                           });
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.skipped, 0);
        EXPECT_EQ(result.folders, lunarYearFolderNames(*side));
        EXPECT_EQ(lastStep, 24);
        EXPECT_EQ(lastTotal, 24);
        lastStep = 0;

        // Oldest first, as the sorted sales list shows them, numbered from 1.
        EXPECT_EQ(yearRows(u"2023农历特殊数据库"_s),
                  (std::vector<Row>{{u"2023年1月9日"_s, u"c"_s, u"1"_s}, {u"2023年5月2日"_s, u"a"_s, u"2"_s}}));
        EXPECT_EQ(yearRows(u"2021农历特殊数据库"_s),
                  (std::vector<Row>{{u"2021年3月3日"_s, u"e"_s, u"1"_s}, {u"2021年12月30日"_s, u"b"_s, u"2"_s}}));
        EXPECT_EQ(yearRows(u"2022农历特殊数据库"_s), (std::vector<Row>{{u"2022年7月1日"_s, u"d"_s, u"1"_s}}));
        EXPECT_EQ(yearRows(u"1899农历特殊数据库"_s), (std::vector<Row>{{u"1899年12月30日"_s, u"empty"_s, u"1"_s}}));
        for (const QString &name : result.folders) {
            const QString folder = paths.dataRoot() + name + u'/';
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 6) << name.toStdString();
            EXPECT_TRUE(missingTables(folder).empty());
            EXPECT_EQ(Account::open(folder, QString()).error, TableError::None);
        }
    }
    // The folders are accounts the login offers.
    EXPECT_EQ(listAccountNames(paths.dataRoot()).size(), 4);

    // Newest first: the exact reverse.
    ASSERT_TRUE(splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Reverse).error.isEmpty());
    EXPECT_EQ(yearRows(u"2023农历特殊数据库"_s),
              (std::vector<Row>{{u"2023年5月2日"_s, u"a"_s, u"1"_s}, {u"2023年1月9日"_s, u"c"_s, u"2"_s}}));
    // No order: record order.
    ASSERT_TRUE(splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::None).error.isEmpty());
    EXPECT_EQ(yearRows(u"2021农历特殊数据库"_s),
              (std::vector<Row>{{u"2021年12月30日"_s, u"b"_s, u"1"_s}, {u"2021年3月3日"_s, u"e"_s, u"2"_s}}));
}

TEST_F(LunarToolsTest, SplitNeverOverwritesAnAccountWithAPassword)
{
    auto side = makeSide({{QDate(2022, 1, 1), u"a"_s}, {QDate(2023, 1, 1), u"b"_s}});
    ASSERT_TRUE(side);
    const QString taken = paths.dataRoot() + u"2023农历特殊数据库/"_s;
    ASSERT_TRUE(initializeAccount(paths, taken, QStringLiteral("pw"), KdfCost::minimal()).ok);
    const auto before = folderSnapshot(taken);

    const LunarToolResult result = splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Forward);
    EXPECT_EQ(result.error, lunar_texts::yearFolderIsAccount(u"2023农历特殊数据库"_s));
    EXPECT_EQ(result.folders, QStringList{u"2022农历特殊数据库"_s});
    EXPECT_EQ(folderSnapshot(taken), before);
}

TEST_F(LunarToolsTest, SplitLeavesAYearAccountInUseAlone)
{
    auto side = makeSide({{QDate(2023, 1, 1), u"新"_s}});
    ASSERT_TRUE(side);
    ASSERT_TRUE(splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Forward).error.isEmpty());
    // A ledger logs in to the year account and keeps its tables open.
    const QString folder = paths.dataRoot() + u"2023农历特殊数据库/"_s;
    AccountLock::Result held = AccountLock::acquire(folder);
    ASSERT_TRUE(held.lock);
    ASSERT_TRUE(side->append(lunarSalesValues(QDate(2023, 2, 2), u"又"_s)) == TableError::None);
    const auto before = folderSnapshot(folder);

    const LunarToolResult result = splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Forward);
    EXPECT_EQ(result.error, lunar_texts::yearFolderInUse(u"2023农历特殊数据库"_s));
    EXPECT_EQ(folderSnapshot(folder), before);

    // Once the ledger has left, the folder is written again.
    held.lock.reset();
    ASSERT_TRUE(splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Forward).error.isEmpty());
    EXPECT_EQ(yearRows(u"2023农历特殊数据库"_s).size(), 2u);
}

// A split killed in a year folder leaves what it was writing: the engine's temporary files of
// tables it was creating, new tables never swapped in, and, killed inside the swap, a journal
// with old tables set aside. The next split in that folder settles all of it and leaves just the
// six tables.
TEST_F(LunarToolsTest, SplitClearsWhatAKilledSplitLeftInItsFolder)
{
    auto side = makeSide({{QDate(2023, 1, 1), u"旧"_s}});
    ASSERT_TRUE(side);
    ASSERT_TRUE(splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Forward).error.isEmpty());
    const QString folder = paths.dataRoot() + u"2023农历特殊数据库/"_s;
    const auto tables = folderSnapshot(folder);
    ASSERT_EQ(tables.size(), 6);

    // Killed inside a swap of new tables: two old ones set aside, one new one in place.
    std::vector<FileSwapEntry> entries;
    for (const TableId id : {TableId::PurchaseDetail, TableId::MoldRecords, TableId::SalesDetail}) {
        const QString name = tableFileName(id);
        ASSERT_EQ(RecordTable::create(folder + name + fileSwapNewSuffix(), emptyTableTemplate(id), std::nullopt),
                  TableError::None);
        entries.push_back({folder + name + fileSwapNewSuffix(), name});
    }
    ASSERT_EQ(swapFiles(folder, entries,
                        [](SwapStep step, int entry) {
                            return step == SwapStep::PutNew && entry == 1 ? FaultAction::Abandon : FaultAction::Proceed;
                        }),
              SwapResult::Abandoned);
    // Killed while the engine wrote new tables under their temporary names.
    for (const QString &name : {u"进货目录.edb.swap-new.tmp-0123456789abcdef"_s, u"销售目录.edb.swap-new.tmp-00000000ffffffff"_s})
        ASSERT_TRUE(writeFile(folder + name, QByteArray(300, 'x')));
    ASSERT_GT(folderSnapshot(folder).size(), 10);

    ASSERT_TRUE(side->append(lunarSalesValues(QDate(2023, 6, 1), u"新"_s)) == TableError::None);
    const LunarToolResult result = splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Forward);
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(folderSnapshot(folder).keys(), tables.keys());
    EXPECT_EQ(yearRows(u"2023农历特殊数据库"_s),
              (std::vector<Row>{{u"2023年1月1日"_s, u"旧"_s, u"1"_s}, {u"2023年6月1日"_s, u"新"_s, u"2"_s}}));
    EXPECT_EQ(Account::open(folder, QString()).error, TableError::None);
}

// When the old tables a killed swap set aside cannot be put back, nothing in the folder is
// removed or replaced: they are the only copies.
TEST_F(LunarToolsTest, SplitLeavesAFolderWhoseKilledSwapCannotBeUndone)
{
    auto side = makeSide({{QDate(2023, 1, 1), u"旧"_s}});
    ASSERT_TRUE(side);
    ASSERT_TRUE(splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Forward).error.isEmpty());
    const QString folder = paths.dataRoot() + u"2023农历特殊数据库/"_s;
    const QString name = tableFileName(TableId::SalesDetail);
    ASSERT_EQ(RecordTable::create(folder + name + fileSwapNewSuffix(), emptyTableTemplate(TableId::SalesDetail),
                                  std::nullopt),
              TableError::None);
    ASSERT_EQ(swapFiles(folder, {{folder + name + fileSwapNewSuffix(), name}},
                        [](SwapStep step, int) { return step == SwapStep::PutNew ? FaultAction::Abandon : FaultAction::Proceed; }),
              SwapResult::Abandoned);
    ASSERT_TRUE(QDir().mkpath(folder + name + u"/blocked"_s));
    const auto before = folderSnapshot(folder);

    const LunarToolResult result = splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Forward);
    EXPECT_EQ(result.error, lunar_texts::yearFolderNotWritten(u"2023农历特殊数据库"_s));
    EXPECT_EQ(folderSnapshot(folder), before);
}

TEST_F(LunarToolsTest, EmptySideTableWritesNothing)
{
    auto side = makeSide({});
    ASSERT_TRUE(side);
    const LunarToolResult result = splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Forward);
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_TRUE(result.folders.isEmpty());
    EXPECT_TRUE(listAccountNames(paths.dataRoot()).isEmpty());
}

} // namespace
