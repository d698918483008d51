#include "account_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <atomic>
#include <sys/file.h>
#include <chrono>

class AccountTest : public AccountFixture {};

TEST_F(AccountTest, CreatedTablesOpenOnlyWithTheirPassword)
{
    EXPECT_TRUE(missingTables(folder).empty());
    auto right = Account::open(folder, password);
    ASSERT_EQ(right.error, TableError::None);
    for (const TableId id : AllTables) {
        EXPECT_TRUE(right.account->has(id));
        EXPECT_EQ(right.account->table(id).count(), 0);
        EXPECT_TRUE(right.account->table(id).isProtected());
    }
    right.account->close();

    const auto wrong = Account::open(folder, QStringLiteral("wrong"));
    EXPECT_EQ(wrong.error, TableError::WrongPassword);
    EXPECT_EQ(wrong.failedTable, TableId::PurchaseDetail);
    EXPECT_FALSE(wrong.account);
}

TEST_F(AccountTest, RepairCreatesOnlyTheMissingTables)
{
    ASSERT_TRUE(QFile::remove(Paths::tablePath(folder, TableId::SalesDirectory)));
    ASSERT_TRUE(QFile::remove(Paths::tablePath(folder, TableId::MoldDirectory)));
    const std::vector<TableId> expected{TableId::SalesDirectory, TableId::MoldDirectory};
    EXPECT_EQ(missingTables(folder), expected);

    // A repair with another password protects only the new tables with it, so the account no
    // longer opens whole with either password.
    ASSERT_EQ(createMissingTables(folder, QStringLiteral("other"), KdfCost::minimal()).error, TableError::None);
    const auto withOld = Account::open(folder, password);
    EXPECT_EQ(withOld.error, TableError::WrongPassword);
    EXPECT_EQ(withOld.failedTable, TableId::SalesDirectory);
}

TEST_F(AccountTest, OpensOnlyTheRequestedTablesReadOnly)
{
    const std::array<TableId, 2> wanted{TableId::SalesDetail, TableId::SalesDirectory};
    auto result = Account::open(folder, password, RecordTable::Access::ReadOnly, wanted);
    ASSERT_EQ(result.error, TableError::None);
    EXPECT_TRUE(result.account->has(TableId::SalesDetail));
    EXPECT_FALSE(result.account->has(TableId::PurchaseDetail));
    EXPECT_TRUE(result.account->table(TableId::SalesDetail).isReadOnly());
}

namespace {
struct EarlyMark : EarlyTableResult {
    int records = 0;
};
} // namespace

// The early work runs once, on its own table, while the account opens; its result stays with
// the account until taken, once.
TEST_F(AccountTest, EarlyWorkRunsOnItsTableAndLeavesItsResultOnce)
{
    std::atomic<int> runs{0};
    const RecordTable *seen = nullptr;
    EarlyTableWork work;
    work.table = TableId::SalesDetail;
    work.run = [&](const RecordTable &table, const std::atomic<bool> &abandon) -> std::shared_ptr<EarlyTableResult> {
        ++runs;
        seen = &table;
        EXPECT_FALSE(abandon.load());
        auto mark = std::make_shared<EarlyMark>();
        mark->records = table.count() + 7;
        return mark;
    };
    auto result = Account::open(folder, password, RecordTable::Access::ReadWrite, AllTables, work);
    ASSERT_TRUE(result.account);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(seen, &result.account->table(TableId::SalesDetail));
    EXPECT_FALSE(result.account->takeEarlyResult(TableId::PurchaseDetail));
    const auto mark = std::dynamic_pointer_cast<EarlyMark>(result.account->takeEarlyResult(TableId::SalesDetail));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->records, 7);
    EXPECT_FALSE(result.account->takeEarlyResult(TableId::SalesDetail));

    // Not among the tables opened: it never runs.
    const std::array<TableId, 1> others{TableId::PurchaseDetail};
    EXPECT_TRUE(Account::open(folder, password, RecordTable::Access::ReadOnly, others, work).account);
    EXPECT_EQ(runs.load(), 1);
}

// When another table fails the account does not open: the work is told to stop (or never
// starts), nothing of it is kept, and its table is closed only after it has returned.
TEST_F(AccountTest, EarlyWorkStopsWhenAnotherTableFails)
{
    QFile damaged(Paths::tablePath(folder, TableId::MoldDirectory));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    ASSERT_TRUE(damaged.resize(40));
    damaged.close();

    struct Case {
        const char *what;
        QString password;
        TableError error;
    };
    const Case cases[] = {
        {"damaged table", password, TableError::Damaged},
        {"wrong password", QStringLiteral("别的密码"), TableError::WrongPassword},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> ran{false};
        std::atomic<bool> sawAbandon{false};
        std::atomic<int> lastCount{-1};
        EarlyTableWork work;
        work.run = [&](const RecordTable &table, const std::atomic<bool> &abandon) -> std::shared_ptr<EarlyTableResult> {
            ran = true;
            // Waits for the word to stop, reading the table meanwhile, as a long read would.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!abandon.load() && std::chrono::steady_clock::now() < until)
                lastCount = table.count();
            sawAbandon = abandon.load();
            return std::make_shared<EarlyMark>();
        };
        const auto result = Account::open(folder, c.password, RecordTable::Access::ReadWrite, AllTables, work);
        EXPECT_FALSE(result.account);
        EXPECT_EQ(result.error, c.error);
        if (ran) {
            EXPECT_TRUE(sawAbandon.load());
            // The table stayed open and whole while the work read it: the new account's are empty.
            EXPECT_EQ(lastCount.load(), 0);
        }
    }
}

TEST_F(AccountTest, MissingFileIsReportedAsSuch)
{
    ASSERT_TRUE(QFile::remove(Paths::tablePath(folder, TableId::SalesDetail)));
    const auto result = Account::open(folder, password);
    EXPECT_EQ(result.error, TableError::FileMissing);
    EXPECT_EQ(result.failedTable, TableId::SalesDetail);
}

TEST_F(AccountTest, WrittenTemplateIsByteIdentical)
{
    const QString path = root.filePath(QStringLiteral("x.edb"));
    ASSERT_TRUE(writeEmptyTable(path, TableId::SalesDetail));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), emptyTableTemplate(TableId::SalesDetail));
}

// A creation stopped after any one table file is complete (as a kill between the tables or before
// a rename would stop it) leaves every table either missing or protected, never in the clear;
// the repair that follows creates the rest.
TEST(AccountCreation, AStoppedCreationLeavesNoClearTable)
{
    for (int stopAt = 1; stopAt <= int(AllTables.size()); ++stopAt) {
        SCOPED_TRACE(stopAt);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("帐号/"));
        ASSERT_TRUE(QDir().mkpath(folder));
        int written = 0;
        const auto stop = [&](RecordTable::WriteStep step) {
            return step == RecordTable::WriteStep::NewFileWritten && ++written == stopAt;
        };
        const CreateTablesResult stopped = createMissingTables(folder, QStringLiteral("pw"), KdfCost::minimal(), stop);
        EXPECT_EQ(stopped.error, TableError::Io);
        EXPECT_EQ(stopped.failedTable, AllTables[size_t(stopAt - 1)]);
        EXPECT_EQ(missingTables(folder).size(), AllTables.size() - size_t(stopAt - 1));
        for (const TableId id : AllTables) {
            const QString path = Paths::tablePath(folder, id);
            if (QFile::exists(path)) {
                EXPECT_EQ(RecordTable::open(path, QStringLiteral("any")).error, TableError::WrongPassword);
            }
        }
        // Nothing but the account's own tables is left in the folder.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), qsizetype(stopAt - 1));

        ASSERT_EQ(createMissingTables(folder, QStringLiteral("pw"), KdfCost::minimal()).error, TableError::None);
        EXPECT_EQ(Account::open(folder, QStringLiteral("pw")).error, TableError::None);
    }
}

TEST_F(AccountTest, ClearTablesOfAProtectedAccountGetItsPassword)
{
    // A clear table with a record, as an older creation cut by a kill or a restore left it.
    const QString salesPath = Paths::tablePath(folder, TableId::SalesDirectory);
    ASSERT_TRUE(writeEmptyTable(salesPath, TableId::SalesDirectory));
    ASSERT_TRUE(writeEmptyTable(Paths::tablePath(folder, TableId::MoldDirectory), TableId::MoldDirectory));
    {
        auto clear = RecordTable::open(salesPath, QString()).table;
        ASSERT_TRUE(clear);
        ASSERT_EQ(clear->append({QStringLiteral("乙鞋厂"), QStringLiteral("大底"), QStringLiteral("5"),
                                 QStringLiteral("双"), QStringLiteral("李"), QStringLiteral("1")}),
                  TableError::None);
    }

    auto account = openAccount();
    ASSERT_TRUE(account);
    ASSERT_EQ(protectClearTables(*account, password, KdfCost::minimal()).error, TableError::None);
    for (const TableId id : AllTables)
        EXPECT_TRUE(account->table(id).isProtected()) << tableName(id).toStdString();
    account->close();

    EXPECT_EQ(RecordTable::open(salesPath, QStringLiteral("any")).error, TableError::WrongPassword);
    account = openAccount();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->table(TableId::SalesDirectory).read(1).text(0), QStringLiteral("乙鞋厂"));
}

TEST(AccountCreation, AnAccountWithoutProtectedTablesStaysClear)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("2016农历特殊数据库/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const TableId id : AllTables)
        ASSERT_TRUE(writeEmptyTable(Paths::tablePath(folder, id), id));
    auto opened = Account::open(folder, QStringLiteral("typed"));
    ASSERT_TRUE(opened.account);
    ASSERT_EQ(protectClearTables(*opened.account, QStringLiteral("typed"), KdfCost::minimal()).error, TableError::None);
    for (const TableId id : AllTables)
        EXPECT_FALSE(opened.account->table(id).isProtected());
}

// A ledger killed at the wrong moment leaves a lock file without its name in it (empty or cut
// short), or a lock file naming it beside the helper file of a takeover it had begun: neither
// keeps the account locked, while a holder that has made its file still keeps it.
TEST(AccountLock, WhatAKilledHolderLeftIsTakenOver)
{
    QTemporaryDir root;
    const QString folder = root.path() + u'/';
    const QString path = folder + AccountLock::fileName();
    const auto write = [](const QString &file, const QByteArray &bytes) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    };
    const QByteArray goneHolder = "2147483000\nzelquor\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    for (const auto &[lock, helper] : std::vector<std::pair<QByteArray, bool>>{
             {QByteArray(), false}, {QByteArray("12"), false}, {goneHolder, true}}) {
        ASSERT_TRUE(write(path, lock));
        if (helper) {
            ASSERT_TRUE(write(path + QStringLiteral(".rmlock"), QByteArray()));
        }
        AccountLock::Result taken = AccountLock::acquire(folder);
        ASSERT_TRUE(taken.lock) << lock.toStdString();
        // Now held: refused to a second holder, whose file reads.
        EXPECT_EQ(AccountLock::acquire(folder).refusal, AccountLock::Refusal::HeldElsewhere);
        taken.lock.reset();
        EXPECT_FALSE(QFile::exists(path));
    }

    // A holder that has made its file and not yet written it keeps its native lock on it.
    QFile made(path);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(::flock(made.handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(AccountLock::acquire(folder).refusal, AccountLock::Refusal::HeldElsewhere);
    EXPECT_TRUE(made.exists());
}

TEST(AccountLock, ASecondHolderIsRefusedUntilTheFirstLetsGo)
{
    QTemporaryDir root;
    const QString folder = root.path() + u'/';
    AccountLock::Result first = AccountLock::acquire(folder);
    ASSERT_TRUE(first.lock);
    const AccountLock::Result second = AccountLock::acquire(folder);
    EXPECT_FALSE(second.lock);
    EXPECT_EQ(second.refusal, AccountLock::Refusal::HeldElsewhere);
    EXPECT_EQ(second.holderPid, QCoreApplication::applicationPid());

    // Closing an account lets go of the lock it holds.
    auto account = Account::open(folder, QString(), RecordTable::Access::ReadOnly, std::span<const TableId>());
    ASSERT_TRUE(account.account);
    account.account->holdLock(std::move(first.lock));
    account.account->close();
    EXPECT_TRUE(AccountLock::acquire(folder).lock);

    EXPECT_EQ(AccountLock::acquire(root.filePath(QStringLiteral("没有的文件夹/"))).refusal, AccountLock::Refusal::NoAccess);
}
