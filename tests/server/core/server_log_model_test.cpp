// The server's log keeps its newest lines only, and tells a view exactly which rows came and went.

#include "server/core/server_log_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Tests that ServerLogModel keeps at most its capacity of newest lines and that append returns how
// many rows it dropped. Each row reads the given time as "yyyy-MM-dd hh:mm:ss" followed directly
// by the text. A full log signals one removal of row 0 and then one insertion at the end. linesOf
// gathers every row's display text so each test compares the whole log at once.
const QDateTime Noon(QDate(2024, 3, 5), QTime(12, 0, 7));

QStringList linesOf(const ServerLogModel &log)
{
    QStringList lines;
    for (int row = 0; row < log.rowCount(); ++row)
        lines << log.data(log.index(row), Qt::DisplayRole).toString();
    return lines;
}

TEST(ServerLogModelTest, KeepsTheNewestLinesOnly)
{
    struct Case {
        int appended;
        QStringList kept;
    };
    const std::vector<Case> cases{
        {0, {}},
        {2, {"1", "2"}},
        {3, {"1", "2", "3"}},
        {4, {"2", "3", "4"}},
        {10, {"8", "9", "10"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.appended);
        ServerLogModel log(3);
        // In Fatal mode the tester stops the test at the first inconsistency between the model's
        // row signals and its contents.
        QAbstractItemModelTester tester(&log, QAbstractItemModelTester::FailureReportingMode::Fatal);
        int dropped = 0;
        for (int i = 1; i <= k.appended; ++i)
            dropped += log.append(Noon, QString::number(i));
        QStringList kept;
        for (const QString &phrase : k.kept)
            kept << "2024-03-05 12:00:07" + phrase;
        EXPECT_EQ(linesOf(log), kept);
        // With capacity 3, ten appends drop seven rows and keep "8" to "10".
        EXPECT_EQ(dropped, std::max(0, k.appended - 3));
    }
}

TEST(ServerLogModelTest, AFullLogDropsItsFirstRowAndAddsOneAtTheEnd)
{
    ServerLogModel log(2);
    log.append(Noon, "a");
    log.append(Noon, "b");
    QSignalSpy removed(&log, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&log, &QAbstractItemModel::rowsInserted);
    EXPECT_EQ(log.append(Noon.addSecs(1), "c"), 1);
    ASSERT_EQ(removed.size(), 1);
    // The signal's arguments are the parent, the first row and the last row, so only row 0 went.
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(removed[0][2].toInt(), 0);
    ASSERT_EQ(inserted.size(), 1);
    // The new row is row 1, the last row of a two-row log.
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    EXPECT_EQ(linesOf(log), (QStringList{"2024-03-05 12:00:07b", "2024-03-05 12:00:08c"}));
    EXPECT_FALSE(log.flags(log.index(0)) & Qt::ItemIsEditable);
}

// Two lines a connection: a flood of connections leaves the server's own log at its capacity,
// with the newest lines and their own times.
TEST(ServerLogModelTest, AFloodOfConnectionsStopsAtTheCapacity)
{
    ServerLogModel log;
    EXPECT_EQ(log.capacity(), 5000);
    // 40,000 appends leave the last 5,000. The first of these is the entering line for i = 17,500.
    // The last is the leaving line for i = 19,999, 19,999 s after 12:00:07, which is 17:33:26.
    for (int i = 0; i < 20000; ++i) {
        log.append(Noon.addSecs(i), QStringLiteral("  客户进入"));
        log.append(Noon.addSecs(i), QStringLiteral("  客户离开"));
    }
    ASSERT_EQ(log.rowCount(), 5000);
    EXPECT_EQ(log.line(0), QStringLiteral("2024-03-05 16:51:47  客户进入")); // 17,500 s after noon
    EXPECT_EQ(log.line(4999), QStringLiteral("2024-03-05 17:33:26  客户离开"));
}

} // namespace
