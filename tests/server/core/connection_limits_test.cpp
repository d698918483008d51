// What the query server holds for its clients stays bounded, and a table that does not open for
// want of file handles (or for any reason but the password) is never taken for a wrong password.

#include "server/core/query_server.h"

#include "../server_test_account.h"
#include "protocol_driver.h"
#include "../../support/no_file_handles.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Kind = ServerWork::Kind;

const QString HandlesTrouble = QStringLiteral("log   帐号“鞋底厂”的进货详细打不开：系统拒绝读取（打开的文件可能太多）");

class ConnectionLimitsTest : public ::testing::Test {
protected:
    ServerTestAccount account;
    QueryServer server{account.paths(), 10};
    ProtocolDriver driver{server};
};

// Without handles the header of a table cannot be read, so nothing can be told about the
// password: a login is told to try again, a query that it failed, and the log says why. Both
// for a password the server knows right and for one it has never seen.
TEST_F(ConnectionLimitsTest, ATableThatCannotGetAHandleIsNoWrongPassword)
{
    driver.enter(1);
    driver.enter(2);
    ASSERT_EQ(driver.request(1, account.request(u"登录")).value(1), "send 1 登录成功丨");
    driver.enter(1);
    {
        const NoFileHandles none;
        for (const QString &password : {account.password, QStringLiteral("从未见过")}) {
            SCOPED_TRACE(password.toStdString());
            EXPECT_EQ(driver.request(1, account.request(u"登录", password)), (QStringList{HandlesTrouble, "send 1 程序正忙丨"}));
            EXPECT_EQ(driver.request(2, account.request(u"进货客户查看", password)), (QStringList{HandlesTrouble, "send 2 操作失败丨"}));
            EXPECT_FALSE(server.isBusy());
        }
    }
    EXPECT_EQ(driver.request(1, account.request(u"登录")).value(1), "send 1 登录成功丨");
    EXPECT_EQ(driver.request(2, account.request(u"进货客户查看")).value(2), "send 2 清空丨");
}

// The handles run out while a derivation waits: the open on the worker fails, and that too is
// no wrong password.
TEST_F(ConnectionLimitsTest, AnOpenOnAWorkerWithoutAHandleIsNoWrongPassword)
{
    driver.holdWork(Kind::KeyDerivation);
    driver.enter(1);
    driver.enter(2);
    EXPECT_EQ(driver.request(1, account.request(u"登录")), QStringList());
    EXPECT_EQ(driver.request(2, account.request(u"进货客户查看")), QStringList());
    QStringList lines;
    {
        const NoFileHandles none;
        lines += driver.finishAllWork(Kind::KeyDerivation);
    }
    EXPECT_TRUE(lines.contains("send 1 程序正忙丨")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("send 2 操作失败丨"));
    EXPECT_EQ(lines.filter("密码错误丨").size(), 0);
    EXPECT_EQ(lines.filter(HandlesTrouble.mid(4)).size(), 2);
    EXPECT_FALSE(server.isBusy());
}

TEST_F(ConnectionLimitsTest, ATableFileThatIsNoTableIsNoWrongPassword)
{
    QFile sales(Paths::tablePath(account.folder(), TableId::SalesDetail));
    ASSERT_TRUE(sales.open(QIODevice::WriteOnly | QIODevice::Truncate));
    sales.write(QByteArray(4000, 'x'));
    sales.close();
    const QString trouble = QStringLiteral("log   帐号“鞋底厂”的销售详细打不开：不是表文件");
    driver.enter(1);
    EXPECT_EQ(driver.request(1, account.request(u"登录")), (QStringList{trouble, "send 1 程序正忙丨"}));
    EXPECT_EQ(driver.request(1, account.request(u"销售客户查看")), (QStringList{trouble, "send 1 操作失败丨"}));
    // A wrong password still says so: 进货详细 is checked all the same.
    EXPECT_EQ(driver.request(1, account.request(u"登录", u"错误")), QStringList{"send 1 密码错误丨"});
    EXPECT_FALSE(server.isBusy());
}

// At the bound, a new connection closes the one idle longest: no request waiting or running,
// least recent data. When every other one has a request in progress, the new one goes.
TEST_F(ConnectionLimitsTest, ANewConnectionAtTheBoundClosesTheOneIdleLongest)
{
    server.setMaxConnections(3);
    driver.holdWork(Kind::KeyDerivation);
    const QStringList entered{"log   客户进入"};
    const auto closedIdle = [](ConnectionId c) {
        return QStringList{"log   客户进入", QStringLiteral("drop %1").arg(c), "log   连接已满，已断开空闲最久的连接"};
    };
    for (ConnectionId c = 1; c <= 3; ++c)
        EXPECT_EQ(driver.enter(c), entered);
    EXPECT_EQ(driver.request(1, account.request(u"登录", u"错误")), QStringList()); // waits for its derivations
    EXPECT_EQ(driver.request(2, u"问候"), QStringList());                   // data, but no request

    EXPECT_EQ(driver.enter(4), closedIdle(3));
    EXPECT_EQ(driver.enter(5), closedIdle(2));
    EXPECT_EQ(server.connectionCount(), 3);
    EXPECT_EQ(driver.request(3, account.request(u"登录")), QStringList()) << "a closed connection is forgotten";
    EXPECT_EQ(driver.leave(3), QStringList());

    // 4 runs a query (its password check and opens held), 1 still waits: 5 goes for 6.
    EXPECT_EQ(driver.request(4, account.request(u"进货客户查看")), QStringList());
    EXPECT_EQ(driver.enter(6), closedIdle(5));
    EXPECT_EQ(driver.request(6, account.request(u"登录", u"错误")), QStringList());
    EXPECT_EQ(driver.enter(7), (QStringList{"log   客户进入", "drop 7", "log   连接已满，已断开新的连接"}));
    EXPECT_EQ(server.connectionCount(), 3);

    // Short of handles, the host closes the one idle longest, if any is idle.
    EXPECT_TRUE(server.closeIdlest().empty());
    const QStringList lines = driver.finishAllWork(Kind::KeyDerivation);
    EXPECT_TRUE(lines.contains("send 1 密码错误丨"));
    EXPECT_TRUE(lines.contains("send 6 密码错误丨"));
    EXPECT_TRUE(lines.contains("send 4 清空丨"));
    const ServerActions closed = server.closeIdlest();
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0].kind, ServerAction::Kind::Drop);
    EXPECT_EQ(closed[0].connection, 1u) << "1 sent its request before 6";
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(ConnectionLimitsTest, ARequestPastTheBoundClosesItsConnection)
{
    driver.enter(1);
    driver.enter(2);
    QByteArray endless = *gbk::encode(account.request(u"登录") + u'丨');
    endless.append(RequestBuffer::MaxRequestBytes, 'a');
    EXPECT_EQ(driver.bytes(1, endless), (QStringList{"drop 1", "log   请求过长，已断开连接"}));
    EXPECT_EQ(driver.request(1, account.request(u"登录")), QStringList());
    EXPECT_EQ(server.connectionCount(), 1);

    // A request just under the bound, its extra items ignored, is answered.
    QByteArray longest = *gbk::encode(account.request(u"登录") + u'丨');
    longest.append(RequestBuffer::MaxRequestBytes - longest.size(), 'a');
    EXPECT_EQ(driver.bytes(2, longest).value(1), "send 2 登录成功丨");
}

} // namespace
