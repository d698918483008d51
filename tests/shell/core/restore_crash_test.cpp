// A restore killed at a random moment (extracting, re-encrypting the tables in its work folder,
// swapping them in) must leave an account that opens with its password and holds the old tables
// or the new ones, all six from the same side and none in the clear; the next login or restore
// removes what the killed one left.

#include "shell/core/account_backup.h"
#include "shell/core/session_folders.h"
#include "shell/core/temp_work_folder.h"

#include "account_files.h"
#include "killed_child.h"
#include "raw_table_files.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <random>


namespace {

class RestoreCrashTest : public AccountFilesTest {
protected:
    QString archiveOf(QChar side) const { return root.path() + QStringLiteral("/%1.zip").arg(side); }

    RestoreRequest request(QChar side) const { return restoreRequest(archiveOf(side), folder); }

    // Gives every table `records` more records whose 厂商地址 is `side`, and record 1 that mark too.
    void markTables(QChar side, int records)
    {
        auto account = Account::open(folder, password()).account;
        ASSERT_TRUE(account);
        for (const TableId id : AllTables) {
            RecordTable &table = account->table(id);
            std::vector<FieldValue> values;
            for (const FieldDef &field : table.layout().fields) {
                if (field.type == FieldType::DateTime)
                    values.emplace_back(QDateTime(QDate(2016, 8, 3), QTime(0, 0), Qt::UTC));
                else
                    values.emplace_back(QString(side));
            }
            for (int n = 0; n < records; ++n)
                ASSERT_EQ(table.append(values), TableError::None);
            ASSERT_EQ(table.writeField(1, fields::Party, QString(side)), TableError::None);
        }
    }

    // The side every table of the account shows, or "?" when they disagree (or do not open).
    QString sideOfAccount(int round) const
    {
        auto opened = Account::open(folder, password());
        EXPECT_TRUE(opened.account) << "round " << round << " error " << int(opened.error);
        if (!opened.account)
            return QStringLiteral("?");
        QSet<QString> sides;
        for (const TableId id : AllTables) {
            const RecordTable &table = opened.account->table(id);
            const QString side = table.read(1).text(fields::Party);
            sides.insert(side + u'/' + QString::number(table.count()));
        }
        return sides.size() == 1 ? *sides.begin() : QStringLiteral("?");
    }

    void expectNoLeftovers(int round) const
    {
        const QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QStringList expected = backupFileNames();
        expected.sort();
        QStringList sorted = files;
        sorted.sort();
        EXPECT_EQ(sorted, expected) << "round " << round;
        const QStringList temp = QDir(paths.tempFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(temp.isEmpty()) << "round " << round << ": " << temp.join(u' ').toStdString();
        for (const TableId id : AllTables)
            EXPECT_EQ(rawtable::parse(rawtable::fileBytes(Paths::tablePath(folder, id))).scheme, 1u)
                << "round " << round << " " << tableFileName(id).toStdString();
    }
};

// Runs in the child: restores the two archives in turn until killed (or, should the parent die
// first, for a few seconds), writing a byte to `done` after each.
[[noreturn]] void restoreUntilKilled(const RestoreRequest &first, const RestoreRequest &second, int done)
{
    QElapsedTimer alive;
    alive.start();
    for (int n = 0; alive.elapsed() < 10000; ++n) {
        if (restoreArchive(n % 2 == 0 ? first : second).status != RestoreStatus::Restored)
            _exit(2);
        if (write(done, "r", 1) != 1)
            _exit(3);
    }
    _exit(0);
}

TEST_F(RestoreCrashTest, AKilledRestoreLeavesTheOldOrTheNewTablesWholeAndProtected)
{
    // Two archives that differ in every table; the larger tables make the re-encryption take a
    // good part of each restore.
    markTables(u'甲', 2000);
    ASSERT_EQ(saveBackupArchive(folder, paths.tempFolder(), archiveOf(u'甲')).result, ZipResult::Success);
    const QString sideA = sideOfAccount(-1);
    markTables(u'乙', 300);
    ASSERT_EQ(saveBackupArchive(folder, paths.tempFolder(), archiveOf(u'乙')).result, ZipResult::Success);
    const QString sideB = sideOfAccount(-1);
    ASSERT_NE(sideA, sideB);
    ASSERT_NE(sideA, QStringLiteral("?"));

    // Kills spread over a restore's time (measured here), from the start of a child or from the
    // end of its first restore.
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(restoreArchive(request(u'乙')).status, RestoreStatus::Restored);
    const auto spreadUs = unsigned(std::max<qint64>(timer.nsecsElapsed() / 1000, 1000));

    std::mt19937 random(20240611);
    QMap<QString, int> seen;
    int killedWhileRekeying = 0;
    QString current = sideB;
    for (int round = 0; round < 40; ++round) {
        // The child's first restore changes the account, so that kills before and after the
        // moment it counts both leave something to tell apart.
        const bool firstSide = current != sideA;
        KilledChild child([&](int done) {
            restoreUntilKilled(request(firstSide ? u'甲' : u'乙'), request(firstSide ? u'乙' : u'甲'), done);
        });
        ASSERT_TRUE(child.started());
        if (random() % 2 == 0) {
            ASSERT_TRUE(child.waitForStep()) << "round " << round;
        }
        usleep(useconds_t(random() % spreadUs));
        // A child that stopped on its own could not restore.
        ASSERT_TRUE(child.killAndReap()) << "round " << round;
        for (const QString &work : QDir(paths.tempFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!QDir(paths.tempFolder() + work).entryList({QStringLiteral("*.rekeyed")}, QDir::Files).isEmpty()) {
                ++killedWhileRekeying;
                break;
            }
        }

        if (round % 2 == 0) {
            // The next login: it settles the swap, then cleans "temp".
            ASSERT_TRUE(recoverFileSwap(folder)) << "round " << round;
            EXPECT_TRUE(cleanTempFolder(paths, folder)) << "round " << round;
            const QString side = sideOfAccount(round);
            EXPECT_TRUE(side == sideA || side == sideB) << "round " << round << ": " << side.toStdString();
            ++seen[side == current ? QStringLiteral("old") : QStringLiteral("new")];
            current = side;
        } else {
            // The next restore, with nothing in between.
            ASSERT_EQ(restoreArchive(request(u'甲')).status, RestoreStatus::Restored) << "round " << round;
            EXPECT_EQ(sideOfAccount(round), sideA) << "round " << round;
            current = sideA;
        }
        expectNoLeftovers(round);
    }
    // Kills landed before and after the moment the new tables count.
    EXPECT_GT(seen.value(QStringLiteral("old")), 0);
    EXPECT_GT(seen.value(QStringLiteral("new")), 0);
    EXPECT_GT(killedWhileRekeying, 0);
    std::cout << "kills: " << seen.value(QStringLiteral("old")) << " left the old tables, " << seen.value(QStringLiteral("new"))
              << " the new ones, " << killedWhileRekeying << " came while re-encrypting\n";
}

} // namespace
