// The lunar tools killed at random moments. A conversion leaves the side table as it was before
// one of its runs or as that run left it, never with some of a run's records; a split leaves
// every year folder, once settled as the next login or split settles it, with the six tables of
// one of its runs, never a mix of two runs or a part of one.

#include "lunar_tables.h"

#include "common/store/paths.h"
#include "common/text/date_text.h"
#include "shell/core/file_swap.h"
#include "shell/core/lunar_calendar.h"
#include "shell/core/lunar_tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <array>
#include <map>
#include <cstdio>
#include <random>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs `work` in a child process again and again until it is killed, and kills it after a random
// time of up to `maxDelayMs`, which lets it finish some runs and cuts the next one anywhere. False
// when the child ended by itself (it could not do its work).
template <typename Work>
bool runAndKill(std::mt19937 &random, int maxDelayMs, Work work)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        QElapsedTimer alive; // a safety net should the parent die first
        alive.start();
        while (alive.elapsed() < 5000) {
            if (!work())
                _exit(2);
        }
        _exit(0);
    }
    usleep(useconds_t(1000 + random() % unsigned(maxDelayMs * 1000)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

QDate saleDate(int n)
{
    return QDate(2022, 11, 1).addDays(n % 500);
}

TEST(LunarToolsCrash, AKilledConversionLeavesTheSideTableOfOneRun)
{
    QTemporaryDir root;
    const Paths paths(root.path());
    constexpr int Rows = 1500;
    std::vector<std::tuple<QDate, QString, QString>> sales;
    for (int n = 1; n <= Rows; ++n)
        sales.emplace_back(saleDate(n), u"厂%1"_s.arg(n), QString::number(n));
    const QString salesPath = root.path() + u"/销售详细.edb"_s;
    ASSERT_TRUE(makeLunarSalesTable(salesPath, sales));
    ASSERT_TRUE(makeLunarSalesTable(paths.lunarSideTablePath(), {}));
    std::vector<int> rows(Rows);
    for (int n = 1; n <= Rows; ++n)
        rows[std::size_t(n - 1)] = Rows + 1 - n; // newest first
    std::vector<QString> lunarDates; // the row's lunar date text, by position in a run
    for (const int n : rows)
        lunarDates.push_back(dateText(lunarDateAsStoredDate(*lunarDateOf(saleDate(n)))));

    std::mt19937 random(2024);
    int runs = 0;
    for (int round = 0; round < 8; ++round) {
        ASSERT_TRUE(runAndKill(random, 300, [&] {
            const auto table = RecordTable::open(salesPath, QString(), RecordTable::Access::ReadOnly).table;
            const std::optional<LunarToolResult> result =
                table ? convertSalesToLunar(paths.lunarSideTablePath(), *table, rows) : std::nullopt;
            return result && result->error.isEmpty();
        })) << "round " << round;

        auto side = RecordTable::open(paths.lunarSideTablePath(), QString(), RecordTable::Access::ReadOnly).table;
        ASSERT_TRUE(side) << "round " << round;
        ASSERT_EQ(side->count() % Rows, 0) << "round " << round;
        ASSERT_GE(side->count() / Rows, runs);
        runs = side->count() / Rows;
        side->scan([&](int n, const Record &record) {
            const int position = (n - 1) % Rows;
            EXPECT_EQ(record.text(fields::SystemCode), QString::number(n)) << n;
            EXPECT_EQ(record.text(fields::Party), u"厂%1"_s.arg(rows[std::size_t(position)])) << n;
            EXPECT_EQ(dateText(record.dateTime(0).date()), lunarDates[std::size_t(position)]) << n;
            return !HasFailure();
        });
    }

    // The next conversion removes what the last killed one left beside the side table.
    const auto table = RecordTable::open(salesPath, QString(), RecordTable::Access::ReadOnly).table;
    ASSERT_TRUE(convertSalesToLunar(paths.lunarSideTablePath(), *table, rows));
    EXPECT_EQ(RecordTable::open(paths.lunarSideTablePath(), QString()).table->count(), (runs + 1) * Rows);
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{u"1.edb"_s, u"销售详细.edb"_s}));
}

TEST(LunarToolsCrash, AKilledSplitLeavesEachYearFolderWithTheTablesOfOneRun)
{
    QTemporaryDir root;
    const Paths paths(root.path());
    ASSERT_TRUE(QDir().mkpath(paths.dataRoot()));
    // Two side tables with the same days, their records named A1.. and B1..: the split writes
    // one, then the other, again and again.
    constexpr int Records = 900;
    std::array<QString, 2> sides{root.path() + u"/a.edb"_s, root.path() + u"/b.edb"_s};
    std::map<int, int> perYear; // lunar year -> records
    for (int which = 0; which < 2; ++which) {
        std::vector<std::tuple<QDate, QString, QString>> records;
        for (int n = 1; n <= Records; ++n) {
            records.emplace_back(QDate(2021, 1, 1).addDays(n * 3), u"%1%2"_s.arg(QChar(u'A' + which)).arg(n), u"x"_s);
            if (which == 0)
                ++perYear[QDate(2021, 1, 1).addDays(n * 3).year()];
        }
        ASSERT_TRUE(makeLunarSalesTable(sides[std::size_t(which)], records));
    }

    std::mt19937 random(77);
    for (int round = 0; round < 8; ++round) {
        ASSERT_TRUE(runAndKill(random, 400, [&] {
            for (const QString &path : sides) {
                const auto side = RecordTable::open(path, QString(), RecordTable::Access::ReadOnly).table;
                const QString error = side ? splitLunarSideTable(*side, paths.dataRoot(), ListSortOrder::Forward).error
                                           : u"no side table"_s;
                if (!error.isEmpty()) {
                    std::fprintf(stderr, "%s\n", qPrintable(error));
                    return false;
                }
            }
            return true;
        })) << "round " << round;

        for (const auto &yearRecords : perYear) {
            const int year = yearRecords.first;
            const int count = yearRecords.second;
            const QString folder = paths.dataRoot() + lunarYearFolderName(year) + u'/';
            if (!QDir(folder).exists())
                continue;
            ASSERT_TRUE(recoverFileSwap(folder));
            const QStringList tables = QDir(folder).entryList({u"*.edb"_s}, QDir::Files | QDir::Hidden);
            if (tables.isEmpty())
                continue; // the first split was killed before this folder's tables were in place
            ASSERT_EQ(tables.size(), 6) << year << " round " << round;
            for (const TableId id : AllTables) {
                const auto table = RecordTable::open(folder + tableFileName(id), QString(), RecordTable::Access::ReadOnly);
                ASSERT_TRUE(table.table) << year << " " << tableFileName(id).toStdString();
                if (id != TableId::SalesDetail) {
                    EXPECT_EQ(table.table->count(), 0);
                }
            }
            const auto sales = RecordTable::open(folder + tableFileName(TableId::SalesDetail), QString()).table;
            ASSERT_EQ(sales->count(), count) << year << " round " << round;
            const QChar run = sales->read(1).text(fields::Party).at(0);
            sales->scan([&](int n, const Record &record) {
                EXPECT_EQ(record.text(fields::Party).at(0), run) << year << " record " << n;
                EXPECT_EQ(record.text(fields::SystemCode), QString::number(n)) << year << " record " << n;
                return !HasFailure();
            });
        }
    }
}

} // namespace
