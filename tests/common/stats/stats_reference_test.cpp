// Rankings and monthly statistics read on the engine's reader threads, compared byte for byte
// with a plain reading of the same demo account record by record (Record by Record through
// read(n), sums in record order), on a protected account with deleted records and odd texts.

#include "common/stats/monthly_statistics.h"
#include "common/stats/sales_figures.h"
#include "common/stats/sales_ranking.h"
#include "common/store/account.h"
#include "common/store/table_catalog.h"
#include "tests/support/row_store_rows.h"
#include "tools/demo/demo_account.h"

#include "detail_records.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>

namespace {

// The figures of a MonthlyStatistics as the pages show them.
QStringList shown(const MonthlyStatistics &statistics)
{
    QStringList out;
    for (int month = 1; month <= MonthlyStatistics::MonthCount; ++month)
        out << statistics.monthText(month) << QString::number(statistics.hasValues(month));
    out << statistics.yearText();
    return out;
}

// The plain reading: every record by number, in order.
template <typename Visit>
void forEachRecordPlainly(const RecordTable &table, Visit visit)
{
    for (int n = 1; n <= table.count(); ++n)
        visit(n, table.read(n));
}

RowStore plainRanking(const RecordTable &table, SalesRankingKind kind, const SalesRankingOptions &options)
{
    const SalesFiguresReader reader(table.layout());
    SalesRankingBuilder builder(kind);
    forEachRecordPlainly(table, [&](int n, const Record &record) {
        if (record.isDeleted())
            return;
        const SalesFigures figures = reader.read(record);
        if (options.range) {
            if (!options.range->startsOnOrBefore(figures.orderDate))
                return;
            if (options.range->endsOnOrAfter(figures.orderDate))
                builder.add(figures);
        } else {
            builder.add(figures);
        }
        if (n % 5 == 0 && options.progress)
            options.progress(n);
    });
    return builder.takeRows();
}

class StatsReferenceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        DemoAccountOptions options;
        options.dataRoot = s_dir->path();
        options.accountName = QStringLiteral("参照");
        options.password = QStringLiteral("pw");
        // Several of the readers' runs (about 1150 sales records each).
        options.salesRecords = 5000;
        options.purchaseRecords = 100;
        options.kdfCost = KdfCost::minimal();
        ASSERT_EQ(writeDemoAccount(options), QString());
        const QString folder = s_dir->filePath(options.accountName) + u'/';
        auto opened = Account::open(folder, options.password);
        ASSERT_TRUE(opened.account);
        s_account = opened.account.release();
        RecordTable &sales = s_account->table(TableId::SalesDetail);

        // Odd texts: empty and slash-only items, numbers with blanks, units and signs, texts
        // that are no numbers, long digit runs, decimals that binary cannot hold, the euro sign,
        // a record of a year no other has, and one on the last day of a month.
        const std::vector<DetailLine> odd = {
            {QDate(2022, 1, 31), QStringLiteral("€ 欧元客户"), QString(), QStringLiteral(" 12"), QStringLiteral("12.5双")},
            {QDate(2022, 2, 1), QStringLiteral("€ 欧元客户"), QStringLiteral("/x"), QStringLiteral("-3"), QStringLiteral("abc")},
            {QDate(2022, 2, 28), QString(), QStringLiteral("无斜杠货号"), QStringLiteral("0.1"), QStringLiteral("0.125")},
            {QDate(2022, 3, 1), QString(), QStringLiteral("无斜杠货号"), QStringLiteral("0.2"), QStringLiteral("123456789012345678901234")},
            {QDate(1999, 12, 31), QStringLiteral("旧客户"), QStringLiteral("A1/旧"), QStringLiteral("+7.50"), QStringLiteral("-0.01")},
            {QDate(2022, 3, 2), QStringLiteral("旧客户"), QStringLiteral("A1/新"), QStringLiteral("1e5"), QStringLiteral(".5")},
        };
        for (int round = 0; round < 3; ++round)
            appendDetails(sales, odd);
        // Deleted records here and there, across the readers' runs.
        for (int n = 7; n <= sales.count(); n += 613)
            ASSERT_EQ(sales.markDeleted(n), TableError::None);
        ASSERT_EQ(sales.markDeleted(sales.count()), TableError::None);
    }

    static void TearDownTestSuite()
    {
        delete s_account;
        delete s_dir;
        s_account = nullptr;
        s_dir = nullptr;
    }

    const RecordTable &sales() const { return s_account->table(TableId::SalesDetail); }

    static QTemporaryDir *s_dir;
    static Account *s_account;
};

QTemporaryDir *StatsReferenceTest::s_dir = nullptr;
Account *StatsReferenceTest::s_account = nullptr;

TEST_F(StatsReferenceTest, RankingsEqualThePlainReading)
{
    ASSERT_GT(sales().count(), 5000);
    const std::optional<RankingDateRange> ranges[] = {
        std::nullopt,
        RankingDateRange{QStringLiteral("2021年3月1日"), QStringLiteral("2022年2月28日")},
        RankingDateRange{QStringLiteral("2022年3月1日"), QStringLiteral("2021年1月1日")}, // start after end
        RankingDateRange{QStringLiteral("不是日期"), QStringLiteral("2030年1月1日")},
    };
    for (const SalesRankingKind kind : {SalesRankingKind::Sole, SalesRankingKind::Customer}) {
        for (const auto &range : ranges) {
            SCOPED_TRACE(testing::Message() << (kind == SalesRankingKind::Sole ? "sole " : "customer ")
                                            << (range ? range->start.toStdString() : "all"));
            std::vector<int> fastProgress, plainProgress;
            const RowStore fast =
                buildSalesRanking(sales(), kind, {range, [&](int n) { fastProgress.push_back(n); }});
            const RowStore plain =
                plainRanking(sales(), kind, {range, [&](int n) { plainProgress.push_back(n); }});
            EXPECT_EQ(rowsOf(fast), rowsOf(plain));
            EXPECT_EQ(fastProgress, plainProgress);
            if (!range) {
                EXPECT_GT(fast.rowCount(), 5);
            }
        }
    }
}

TEST_F(StatsReferenceTest, MonthlyStatisticsAndYearsEqualThePlainReading)
{
    const SalesFiguresReader reader(sales().layout());
    QStringList plainYears;
    forEachRecordPlainly(sales(), [&](int, const Record &record) {
        const QDateTime date = reader.read(record).orderDate;
        if (!record.isDeleted() && date.isValid() && !plainYears.contains(QString::number(date.date().year())))
            plainYears.append(QString::number(date.date().year()));
    });
    EXPECT_EQ(salesYears(sales()), plainYears);
    EXPECT_TRUE(plainYears.contains(QStringLiteral("1999")));

    for (const MonthlyMeasure measure : {MonthlyMeasure::Quantity, MonthlyMeasure::Amount}) {
        SCOPED_TRACE(measure == MonthlyMeasure::Quantity ? "quantity" : "amount");
        MonthlyStatistics whole(EmptyMonth::Zero);
        forEachRecordPlainly(sales(), [&](int, const Record &record) {
            const SalesFigures figures = reader.read(record);
            if (!record.isDeleted() && figures.orderDate.isValid())
                whole.add(figures.orderDate.date().month(),
                          measure == MonthlyMeasure::Quantity ? figures.quantity : figures.amount);
        });
        EXPECT_EQ(shown(monthlyStatisticsOfTable(sales(), measure)), shown(whole));

        for (const QString &year : plainYears + QStringList{QStringLiteral("2050"), QStringLiteral("年")}) {
            SCOPED_TRACE(year.toStdString());
            MonthlyStatistics plain(EmptyMonth::Blank);
            std::vector<int> plainProgress, fastProgress;
            forEachRecordPlainly(sales(), [&](int n, const Record &record) {
                const SalesFigures figures = reader.read(record);
                if (!record.isDeleted() && figures.orderDate.isValid()
                    && QString::number(figures.orderDate.date().year()) == year)
                    plain.add(figures.orderDate.date().month(),
                              measure == MonthlyMeasure::Quantity ? figures.quantity : figures.amount);
                if (n % 5 == 0)
                    plainProgress.push_back(n);
            });
            const MonthlyStatistics fast =
                monthlyStatisticsOfYear(sales(), measure, year, [&](int n) { fastProgress.push_back(n); });
            EXPECT_EQ(shown(fast), shown(plain));
            for (int month = 1; month <= MonthlyStatistics::MonthCount; ++month)
                EXPECT_EQ(std::bit_cast<quint64>(fast.sum(month)), std::bit_cast<quint64>(plain.sum(month)));
            EXPECT_EQ(fastProgress, plainProgress);
        }
    }
}

} // namespace
