// The query server's table work off the host's thread and the timing of its replies: key
// derivations and computations handed out as work, replies spaced from the moment each message
// was written.

#include "server/core/query_server.h"

#include "../server_test_account.h"
#include "protocol_driver.h"
#include "virtual_host.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using Kind = ServerWork::Kind;

const QStringList LoginSucceeded{"log   客户登录，帐号：鞋底厂", "send %1 登录成功丨", "disconnect %1"};

QStringList linesFor(const QStringList &lines, ConnectionId c)
{
    QStringList out;
    for (const QString &line : lines)
        out << (line.contains("%1") ? line.arg(c) : line);
    return out;
}

// Stands in for a ranking of a million records: its rows, and how often it ran.
struct FakeComputation {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);

    QueryServer::RowComputation function() const
    {
        return [calls = calls](QueryCommand, const RecordTable &, const RecordTable &) {
            ++*calls;
            return std::vector<ReplyRow>{{"K9", "900"}, {"K1", "100"}};
        };
    }
};

class QueryServerWorkTest : public ::testing::Test {
protected:
    ServerTestAccount account;
    FakeComputation computation;

    void SetUp() override
    {
        account.add(TableId::PurchaseDetail, {{QDate(2024, 1, 1), "供应商A", "X", "1", "1", "T"},
                                              {QDate(2024, 1, 2), "供应商B", "Y", "1", "1", "U"}});
    }

    QString request(QStringView word, QStringView password = {}) const
    {
        return word.toString() + u'丨' + account.name + u'丨' + (password.isNull() ? account.password : password.toString());
    }
};

TEST_F(QueryServerWorkTest, ALoginDuringALongComputationIsAnsweredWithoutWaitingForIt)
{
    QueryServer server(account.paths(), 10, computation.function());
    ProtocolDriver driver(server);
    driver.holdWork(Kind::Computation);
    driver.enter(1);
    driver.enter(2);
    driver.enter(3);
    EXPECT_EQ(driver.request(1, request(u"数量鞋底销量排行")),
              (QStringList{"blink on", "log   查询数量鞋底销量排行", "send 1 清空丨", "wait 10"}));
    ASSERT_EQ(driver.heldWork(Kind::Computation), 1) << "the computation starts with the wait after 清空丨";
    EXPECT_EQ(*computation.calls, 0);

    // The wait is over but the rows are not: nothing goes out, and the server stays free for logins.
    EXPECT_EQ(driver.step(), QStringList());
    EXPECT_EQ(driver.request(2, request(u"登录")), linesFor(LoginSucceeded, 2));
    EXPECT_EQ(driver.request(3, request(u"登录", u"错误")), QStringList{"send 3 密码错误丨"});
    EXPECT_EQ(driver.request(3, request(u"销售客户查看")), QStringList{"send 3 程序正忙丨"});
    EXPECT_TRUE(server.holdsTables());

    // "开始下载丨" follows the rows at once: the wait after "清空丨" has already passed.
    EXPECT_EQ(driver.finishWork(Kind::Computation), (QStringList{"send 1 开始下载丨", "wait 10"}));
    EXPECT_EQ(driver.finish(), (QStringList{"send 1 添加客户丨K9丨900", "wait 10", "send 1 添加客户丨K1丨100", "wait 20",
                                            "send 1 下载完成丨", "blink off"}));
    EXPECT_EQ(*computation.calls, 1);
}

TEST_F(QueryServerWorkTest, RowsReadyBeforeTheWaitEndsWaitForIt)
{
    QueryServer server(account.paths(), 10, computation.function());
    ProtocolDriver driver(server);
    driver.holdWork(Kind::Computation);
    driver.enter(1);
    driver.request(1, request(u"金额客户销量排行"));
    EXPECT_EQ(driver.finishWork(Kind::Computation), QStringList());
    EXPECT_EQ(driver.step(), (QStringList{"send 1 开始下载丨", "wait 10"}));
}

TEST_F(QueryServerWorkTest, TheWaitAfterAMessageStartsWhenTheSocketHasTakenIt)
{
    QueryServer server(account.paths(), 10);
    ProtocolDriver driver(server);
    driver.holdWrites();
    driver.enter(1);
    EXPECT_EQ(driver.request(1, request(u"进货客户查看")),
              (QStringList{"blink on", "log   查看进货客户", "send 1 清空丨"}));
    EXPECT_FALSE(driver.hasWake()) << "no wait is counted while 清空丨 sits in the queue";
    EXPECT_EQ(driver.write(), QStringList{"wait 10"});
    EXPECT_EQ(driver.step(), QStringList{"send 1 开始下载丨"});
    EXPECT_FALSE(driver.hasWake());
    EXPECT_EQ(driver.write(), QStringList{"wait 10"});
    EXPECT_EQ(driver.step(), QStringList{"send 1 添加客户丨供应商A丨[X]T"});
    EXPECT_EQ(driver.write(), QStringList{"wait 10"});
    EXPECT_EQ(driver.step(), QStringList{"send 1 添加客户丨供应商B丨[Y]U"});
    EXPECT_EQ(driver.write(), QStringList{"wait 20"});
    EXPECT_EQ(driver.writeAgain(), QStringList()) << "a second report of the same message changes nothing";
    EXPECT_EQ(driver.step(), (QStringList{"send 1 下载完成丨", "blink off"}));
    EXPECT_FALSE(driver.hasUnwritten()) << "nothing waits for the last message";
}

TEST_F(QueryServerWorkTest, WorkOfAClientThatHasGoneIsDropped)
{
    QueryServer server(account.paths(), 10, computation.function());
    ProtocolDriver driver(server);
    driver.holdWork(Kind::KeyDerivation);
    driver.holdWork(Kind::Computation);
    driver.enter(1);
    driver.enter(2);

    // A login whose client leaves while its tables open gets nothing, and logs nothing.
    driver.request(1, request(u"登录"));
    EXPECT_EQ(driver.heldWork(Kind::KeyDerivation), 2);
    EXPECT_EQ(driver.leave(1), QStringList{"log   客户离开"});
    EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList());
    EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList());

    // A query whose client leaves while its tables open frees the server without a blink.
    driver.request(2, request(u"进货客户查看"));
    EXPECT_TRUE(server.isBusy());
    EXPECT_FALSE(server.holdsTables());
    EXPECT_EQ(driver.heldWork(Kind::KeyDerivation), 3) << "at most three derivations at a time";
    EXPECT_EQ(driver.leave(2), QStringList{"log   客户离开"});
    EXPECT_FALSE(server.isBusy());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(driver.finishWork(Kind::KeyDerivation), QStringList()) << "the fourth table is never opened";
    EXPECT_EQ(driver.heldWork(Kind::KeyDerivation), 0);
    EXPECT_EQ(driver.runs, 5);

    // A query whose client leaves while its rows are computed: the computation that runs is
    // finished and dropped, and one that has not started never starts.
    driver.enter(3);
    driver.enter(4);
    driver.request(3, request(u"数量客户销量排行"));
    for (int i = 0; i < 4; ++i)
        driver.finishWork(Kind::KeyDerivation);
    EXPECT_EQ(driver.heldWork(Kind::Computation), 1);
    EXPECT_EQ(driver.leave(3), (QStringList{"log   客户离开", "blink off"}));
    driver.request(4, request(u"数量客户销量排行"));
    for (int i = 0; i < 4; ++i)
        driver.finishWork(Kind::KeyDerivation);
    EXPECT_EQ(driver.heldWork(Kind::Computation), 1) << "one computation at a time";
    EXPECT_EQ(driver.leave(4), (QStringList{"log   客户离开", "blink off"}));
    EXPECT_EQ(driver.finishWork(Kind::Computation), QStringList());
    EXPECT_EQ(driver.heldWork(Kind::Computation), 0) << "the second never started";
    EXPECT_EQ(*computation.calls, 1);
    EXPECT_EQ(driver.finish(), QStringList());
    EXPECT_FALSE(server.isBusy());
}

TEST_F(QueryServerWorkTest, AQueryIsRefusedWhileAnotherOpensItsTables)
{
    QueryServer server(account.paths(), 10);
    ProtocolDriver driver(server);
    driver.holdWork(Kind::KeyDerivation);
    driver.enter(1);
    driver.enter(2);
    EXPECT_EQ(driver.request(1, request(u"进货客户查看", u"错误")), QStringList());
    EXPECT_EQ(driver.request(2, request(u"进货客户查看")), QStringList{"send 2 程序正忙丨"});
    QStringList lines;
    while (driver.heldWork(Kind::KeyDerivation) > 0)
        lines += driver.finishWork(Kind::KeyDerivation);
    EXPECT_EQ(lines, QStringList{"send 1 操作失败丨"});
    EXPECT_FALSE(server.isBusy());
}

TEST_F(QueryServerWorkTest, AQuerysTablesOpenBeforeWaitingLogins)
{
    QueryServer server(account.paths(), 10);
    ProtocolDriver driver(server);
    driver.holdWork(Kind::KeyDerivation);
    for (ConnectionId c = 1; c <= 4; ++c) {
        driver.enter(c);
        driver.request(c, request(u"登录"));
    }
    driver.enter(9);
    driver.request(9, request(u"进货客户查看"));
    EXPECT_EQ(driver.heldWork(Kind::KeyDerivation), 3);
    QStringList lines;
    for (int i = 0; i < 8 && !lines.contains("send 9 清空丨"); ++i)
        lines += driver.finishWork(Kind::KeyDerivation);
    EXPECT_TRUE(lines.contains("send 9 清空丨"));
    EXPECT_EQ(lines.count("send 1 登录成功丨") + lines.count("send 2 登录成功丨"), 1)
        << "only the derivations already out when the query came finished before it";
    while (driver.heldWork(Kind::KeyDerivation) > 0)
        lines += driver.finishWork(Kind::KeyDerivation);
    for (ConnectionId c = 1; c <= 4; ++c)
        EXPECT_TRUE(lines.contains(QStringLiteral("send %1 登录成功丨").arg(c))) << c;
    EXPECT_EQ(driver.mostDerivationsOut, QueryServer::MaxKeyDerivations);
}

// ---- Timing on a virtual clock ----

constexpr int Spacing = 500;
constexpr qint64 DerivationMs = 50;

struct Gap {
    QString to; // the later message
    qint64 ms;
};

std::vector<Gap> gaps(const std::vector<VirtualHost::Written> &messages)
{
    std::vector<Gap> out;
    for (std::size_t i = 1; i < messages.size(); ++i)
        out.push_back({messages[i].text, messages[i].atMs - messages[i - 1].atMs});
    return out;
}

class QueryServerTimingTest : public QueryServerWorkTest {
protected:
    void SetUp() override
    {
        QueryServerWorkTest::SetUp();
        host.workMs = [this](Kind kind) { return kind == Kind::KeyDerivation ? DerivationMs : computationMs; };
    }

    qint64 computationMs = 0;
    QueryServer server{account.paths(), Spacing, computation.function()};
    VirtualHost host{server};
};

// A message that sits in the socket's queue (the host thread busy elsewhere) must not shorten
// the wait after it: the gap between two messages reaching the socket is the wait plus the later
// message's own delay, never less than the wait.
TEST_F(QueryServerTimingTest, GapsCountFromTheWrittenMessage)
{
    const std::vector<qint64> latency{90, 0, 60, 0, 150, 0};
    host.writeLatencyMs = [&](int n) { return latency[std::size_t(n) % latency.size()]; };
    host.enter(0, 1);
    host.request(0, 1, request(u"进货客户查看"));
    host.run();

    const std::vector<VirtualHost::Written> sent = host.writtenTo(1);
    ASSERT_EQ(sent.size(), 5u);
    const std::vector<Gap> g = gaps(sent);
    const std::vector<qint64> waits{Spacing, Spacing, Spacing, 2 * Spacing};
    for (std::size_t i = 0; i < g.size(); ++i) {
        SCOPED_TRACE(g[i].to.toStdString());
        EXPECT_EQ(g[i].ms, waits[i] + latency[i + 1]);
    }
}

TEST_F(QueryServerTimingTest, TheComputationRunsDuringTheFirstWait)
{
    struct Case {
        qint64 computationMs;
        qint64 firstGapMs; // "清空丨" to "开始下载丨"
    };
    const std::vector<Case> cases{{0, Spacing}, {300, Spacing}, {Spacing, Spacing}, {2000, 2000}};
    ConnectionId c = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.computationMs);
        computationMs = k.computationMs;
        host.written.clear();
        host.enter(0, ++c);
        host.request(0, c, request(u"金额鞋底销量排行"));
        host.run();
        const std::vector<Gap> g = gaps(host.writtenTo(c));
        ASSERT_EQ(g.size(), 4u);
        EXPECT_EQ(g[0].ms, k.firstGapMs);
        EXPECT_EQ(g[1].ms, Spacing);
        EXPECT_EQ(g[2].ms, Spacing);
        EXPECT_EQ(g[3].ms, 2 * Spacing);
    }
}

TEST_F(QueryServerTimingTest, ALoginDuringATwoSecondRankingIsAnsweredInItsOwnDerivationTime)
{
    computationMs = 2000;
    host.enter(0, 1);
    host.request(0, 1, request(u"数量客户销量排行"));
    // The query's four tables open in two rounds of three; its computation runs from 100 ms to
    // 2100 ms.
    host.enter(300, 2);
    host.request(300, 2, request(u"登录"));
    host.run();

    const auto login = host.writtenTo(2);
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].text, "登录成功丨");
    EXPECT_EQ(login[0].atMs, 300 + DerivationMs) << "both tables open side by side";
    EXPECT_EQ(host.writtenTo(1).back().text, "下载完成丨");
}

TEST_F(QueryServerTimingTest, AHundredLoginsDuringAReplyLeaveItsSpacingAlone)
{
    host.enter(0, 1);
    host.request(0, 1, request(u"进货客户查看"));
    constexpr int Logins = 100;
    for (int i = 0; i < Logins; ++i) {
        host.enter(700, ConnectionId(100 + i));
        host.request(700, ConnectionId(100 + i), request(u"登录", i % 2 ? u"错误" : u"密码123"));
    }
    host.run();

    const std::vector<Gap> g = gaps(host.writtenTo(1));
    ASSERT_EQ(g.size(), 4u);
    for (std::size_t i = 0; i < g.size(); ++i)
        EXPECT_EQ(g[i].ms, i == 3 ? 2 * Spacing : Spacing) << g[i].to.toStdString();
    EXPECT_EQ(host.mostDerivationsOut, QueryServer::MaxKeyDerivations);

    // Answered as each completes: three derivations at a time, two per login.
    std::vector<qint64> answers;
    for (int i = 0; i < Logins; ++i) {
        const auto reply = host.writtenTo(ConnectionId(100 + i));
        ASSERT_EQ(reply.size(), 1u) << i;
        EXPECT_EQ(reply[0].text, i % 2 ? "密码错误丨" : "登录成功丨");
        answers.push_back(reply[0].atMs - 700);
    }
    EXPECT_EQ(answers.front(), DerivationMs);
    EXPECT_EQ(answers.back(), (2 * Logins + 2) / 3 * DerivationMs);
    EXPECT_TRUE(std::is_sorted(answers.begin(), answers.end()));
}

} // namespace
