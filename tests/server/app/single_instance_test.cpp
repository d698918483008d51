/*
 * Checks that an InstanceGuard finds a second copy through the lock it holds for a folder and
 * name, that the lock is released with the guard, and that a folder which does not exist never
 * reports another copy. The last case starts the built server executable twice with the same
 * runtime folder and expects the second start to end at once with code 0.
 */
#include "server/app/instance_guard.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void aSecondGuardFindsTheFirst()
    {
        QTemporaryDir dir;
        {
            InstanceGuard first(dir.path(), QStringLiteral("zelquor-server"));
            // Only the first guard for a folder and name finds no other copy; the second, made
            // while the first still lives, does.
            QVERIFY(!first.anotherCopyRuns());
            InstanceGuard second(dir.path(), QStringLiteral("zelquor-server"));
            QVERIFY(second.anotherCopyRuns());
        }
        // Once both guards are out of scope the folder and name are free again.
        InstanceGuard afterwards(dir.path(), QStringLiteral("zelquor-server"));
        QVERIFY(!afterwards.anotherCopyRuns());
    }

    void aFolderWithoutLockDoesNotStopTheProgram()
    {
        QTemporaryDir dir;
        InstanceGuard guard(dir.filePath(QStringLiteral("missing/folder")), QStringLiteral("zelquor-server"));
        QVERIFY(!guard.anotherCopyRuns());
    }

    // The real program, started twice: the second copy ends at once with exit code 0 and the
    // first keeps running.
    void aSecondProgramEndsAtOnce()
    {
        QTemporaryDir runtime;
        QTemporaryDir root;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The lock file is expected in XDG_RUNTIME_DIR, so a fresh temporary folder keeps this run
        // apart from any other server; offscreen lets the program start without a display.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("ZELQUOR_ROOT"), root.path());
        environment.insert(QStringLiteral("ZELQUOR_SERVER_PORT"), QStringLiteral("0"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(QStringLiteral(ZELQUOR_SERVER_EXECUTABLE), {});
        QVERIFY(first.waitForStarted(5000));
        const QString lock = QDir(runtime.path()).filePath(QStringLiteral("zelquor-server.lock"));
        // The second copy starts only after the lock file exists, so it cannot race the first for
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 10000);

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(ZELQUOR_SERVER_EXECUTABLE), {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // The first copy does not end by itself, so it is killed and awaited.
        first.kill();
        QVERIFY(first.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
