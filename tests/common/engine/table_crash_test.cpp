// A writer process killed at random moments (mid-append, mid-rewrite, mid-purge) must leave a
// table that opens and reads through.

#include "engine_test_support.h"

#include "common/engine/record_table.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <random>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace enginetest;

namespace {

const QString Password = QStringLiteral("pw");

// Runs in the child: writes, deletes and purges until killed (or, as a safety net should the
// parent die first, for a few seconds).
[[noreturn]] void writeUntilKilled(const QString &path, unsigned seed)
{
    auto opened = RecordTable::open(path, Password);
    if (!opened.table)
        _exit(2);
    RecordTable &table = *opened.table;
    std::mt19937 random(seed);
    QElapsedTimer alive;
    alive.start();
    int code = 10000;
    while (alive.elapsed() < 5000) {
        const int count = table.count();
        const unsigned op = random() % 10;
        if (op < 5 || count == 0) {
            table.append(purchaseValues(++code));
        } else if (op < 8) {
            const int n = 1 + int(random() % unsigned(count));
            table.writeField(n, Remark, QStringLiteral("改%1").arg(random() % 1000));
        } else if (op < 9 || count < 400) {
            table.markDeleted(1 + int(random() % unsigned(count)));
        } else {
            for (int n = 1; n <= count; n += 3)
                table.markDeleted(n);
            table.purgeDeleted();
        }
    }
    _exit(0);
}

TEST(TableCrash, AKilledWriterNeverLeavesATableThatWillNotOpen)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 500, Password);
    ASSERT_TRUE(table);
    const QString path = table->path();
    table.reset();

    std::mt19937 random(4242);
    for (int round = 0; round < 10; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            writeUntilKilled(path, unsigned(round));
        usleep(useconds_t(3000 + random() % 60000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that stopped on its own could not open the table.
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << " exit " << WEXITSTATUS(status);

        auto opened = RecordTable::open(path, Password);
        ASSERT_EQ(opened.error, TableError::None) << "round " << round;
        const RecordTable &reopened = *opened.table;
        const int count = reopened.count();
        EXPECT_EQ(QFileInfo(path).size(), 980 + qint64(count) * 542) << "round " << round;
        for (int n = 1; n <= count; ++n)
            ASSERT_TRUE(reopened.read(n).isValid()) << "round " << round << " record " << n;
        int scanned = 0;
        reopened.scan([&](int, const Record &record) {
            ++scanned;
            record.text(Code);
            return true;
        });
        EXPECT_EQ(scanned, count) << "round " << round;
    }
}

} // namespace
