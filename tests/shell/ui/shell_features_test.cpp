/*
 * Drives the shell's lock screen, backup and restore panels, password change, backup reminder,
 * disk usage display and account deletion through the main window, as a user would: it fills
 * widgets found by object name, clicks buttons and toolbar actions, then checks the prompts the
 * scripted prompter recorded, the labels, and the account's tables. Before each test, init builds
 * a fresh ShellFeaturesFixture, which opens the window with the ledgers and shell features over 张三
 * holding three sales records; cleanup destroys it. Backup, restore, password change and usage
 * finish asynchronously, so each test waits on the panel's finished signal through QSignalSpy, for
 * at most ten seconds, before checking. Restores use archives of a second account, 李四, built by
 * archiveOfAnotherAccount, whose different password and row count show whose data ended up loaded.
 */
#include "shell/core/account_backup.h"
#include "shell/core/session_folders.h"
#include "shell/ui/account_settings_panel.h"
#include "shell/ui/backup_drop_target.h"
#include "shell/ui/backup_panels.h"
#include "shell/ui/lock_screen.h"
#include "shell/ui/shell_features.h"
#include "common/store/account_settings.h"
#include "common/store/ini_file.h"
#include "common/text/date_text.h"
#include "common/ui/lists/row_store_model.h"
#include "tests/ledgers/ui/ledger_window_fixture.h"
#include "tests/support/unsettled_swap.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBar>

#include <zip.h>

namespace {

// The main window with the ledgers and the shell's features over an account 张三 with a few
// sales records.
struct ShellFeaturesFixture : LedgerWindowFixture {
    // How many records fill() appends; every expected count of 3 in the tests relies on this
    // default.
    int salesRecords = 3;

    // Appends salesRecords rows dated from 2016-08-01, one day apart, each with party 客户i and
    // amount 10; for i = 2 that is 2016-08-03 and 客户2. The first failing append stops the loop and
    // returns false.
    bool fill() override
    {
        for (int i = 0; i < salesRecords; ++i) {
            if (!LedgerTestAccount::append(data.table(TableId::SalesDetail), QDate(2016, 8, 1 + i),
                                           {{fields::Party.toString(), QStringLiteral("客户%1").arg(i)},
                                            {fields::Amount.toString(), QStringLiteral("10")}}))
                return false;
        }
        return true;
    }

    // Sets the session's account name before create() so the window is built for 张三. A single
    // installer installs the ledgers, keeping the result in ledgers, and then the shell features.
    // Only after create succeeds is the window prepared, shown and settled. Returns false at the
    // first step that fails.
    bool openWithShell()
    {
        session.currentAccountName = QStringLiteral("张三");
        const bool made = create({[this](MainWindow &w, MainWindowHooks &h) {
            ledgers = installLedgers(w, h);
            installShellFeatures(w, h);
        }});
        if (!made)
            return false;
        window->prepareMainWindow();
        window->show();
        return settle();
    }

    // Counts rows in the sales list's model, so it reflects what the window loaded rather than
    // what the table file holds.
    int salesRows() const { return sales().model()->rowCount(); }
    // Collects one column's text over all rows in model order; the lock test compares this list
    // before and after unlocking to show that nothing was reloaded or reordered.
    QStringList salesCells(int column) const
    {
        QStringList cells;
        for (int r = 0; r < salesRows(); ++r)
            cells << sales().model()->index(r, column).data().toString();
        return cells;
    }
    // Finds the button by object name and sends it a real left-button mouse click.
    void click(const QString &name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    // Triggers the toolbar action directly, so no mouse event or button geometry is involved.
    void toolbar(int index) { window->toolbarButton(index)->trigger(); }

    // Fills the restore group box (`choice` names the radio to check) and presses 确定; true once
    // the restore has been delivered.
    bool restore(const QString &archive, const QString &choice, const QString &password)
    {
        find<QLineEdit>(QStringLiteral("编辑框_读取信息_压缩包地址"))->setText(archive);
        find<QRadioButton>(choice)->setChecked(true);
        find<QLineEdit>(QStringLiteral("编辑框_读取信息_密码"))->setText(password);
        // The spy is created before the click so that a restoreFinished emitted during the click
        // is not missed; wait gives false after 10 s without the signal.
        QSignalSpy finished(window->findChild<BackupPanels *>(), &BackupPanels::restoreFinished);
        click(QStringLiteral("按钮_读取信息_确定"));
        return finished.wait(10000);
    }
};

// The restore radios by object name. viewOnlyRestoreShowsTheArchivesRows shows that ViewChoice
// loads the archive into a view- folder under temp, and the refusal tests use UseChoice to show
// that a refused restore leaves the account untouched.
const QString UseChoice = QStringLiteral("单选框_读取信息_使用");
const QString ViewChoice = QStringLiteral("单选框_读取信息_不使用");

// An archive of another account whose 销售详细 holds `records` records under `password`;
// `alter`, when given, changes the account's files before they are archived.
QString archiveOfAnotherAccount(const QString &folder, int records, const QString &password,
                                const std::function<bool(const QString &account)> &alter = {})
{
    // Builds 李四 in a temporary directory with the given password and the cheapest key derivation,
    // appends records dated from 2015-01-01 with parties 旧客户i, then zips the folder to
    // folder/李四.zip. An empty string means that creation, alteration or compression failed, so
    // callers check isEmpty.
    QTemporaryDir source;
    const QString account = source.path() + QStringLiteral("/李四/");
    QDir().mkpath(account);
    if (createMissingTables(account, password, KdfCost::minimal()).error != TableError::None)
        return QString();
    {
        // The enclosing braces end `opened` before alter or compression touch the account's files.
        auto opened = Account::open(account, password).account;
        for (int i = 0; i < records; ++i)
            LedgerTestAccount::append(opened->table(TableId::SalesDetail), QDate(2015, 1, 1 + i),
                                      {{fields::Party.toString(), QStringLiteral("旧客户%1").arg(i)}});
    }
    // An alter that returns false ends the build with an empty path.
    if (alter && !alter(account))
        return QString();
    // The source QTemporaryDir is removed on return, so the archive is written into the caller's
    // folder, which outlives this call.
    const QString archive = folder + QStringLiteral("/李四.zip");
    return compressFolder(account, archive) == ZipResult::Success ? archive : QString();
}

// Gives the fourth field of a table file a type the engine does not know.
bool damageFieldType(const QString &tablePath)
{
    // Overwrites one byte in place at a fixed offset. Returns false if the file cannot be opened
    // read-write, the seek fails, or the byte is not written, so a missing table fails the
    // caller's QVERIFY.
    QFile file(tablePath);
    return file.open(QIODevice::ReadWrite) && file.seek(116 + 72 * 3 + 20) && file.write("\x63", 1) == 1;
}

} // namespace

class ShellFeaturesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test, so prompts, settings and files left by one test never reach the
    // next.
    void init()
    {
        f = std::make_unique<ShellFeaturesFixture>();
        QVERIFY(f->openWithShell());
    }
    // Drops the fixture so that its window and data are gone before the next init builds new ones.
    void cleanup() { f.reset(); }

    void lockThenUnlockWithAWrongAndARightPassword();
    void unlockNamesADamagedTable();
    void unlockRefusesAnUnsettledSwap();
    void restoreFromTrayEmptiesThePasswordEdit();
    void droppedArchiveFillsThePath();
    void backupWritesTheDatedArchive();
    void backupLeavesOutAnOversizedSettingsFileAndSaysSo();
    void backupWithoutAFolderAsksForOne();
    void viewOnlyRestoreShowsTheArchivesRows();
    void refusedRestoreKeepsTheAccountOpenAndUntouched();
    void restoreRefusalsNameTheirCause_data();
    void restoreRefusalsNameTheirCause();
    void restoreNeedsAnArchiveAndAChoice();
    void anArchiveOfAFolderIsNoBackupOfAnAccount();
    void aViewedCopyIsNeverTheAccountsBackup();
    void passwordChangeTakesEffectForTheNextUnlock();
    void reminderChecksAndConfirms();
    void usageIsShownOnceWithoutAQuestionWhenSmall();
    void deletionAsksThreeTimes();

private:
    std::unique_ptr<ShellFeaturesFixture> f;
};

// Button 1 picks 销售管理 before locking with button 8, so unlocking must return to tab 1. While
// locked, the account is released, tab 9 shows, the window is 400x300 and the toolbar is hidden. A
// wrong password prompts once and keeps the lock. Return with the right password restores
// 1360x768, tab 1, the toolbar and the progress bar, and clears the edit.
void ShellFeaturesTest::lockThenUnlockWithAWrongAndARightPassword()
{
    f->toolbar(1); // 销售管理 becomes the last choice
    const QStringList before = f->salesCells(0);
    QCOMPARE(before.size(), 3);

    f->toolbar(8);
    auto *lock = f->window->findChild<LockScreen *>();
    QVERIFY(lock && lock->isLocked());
    QVERIFY(!f->window->account());
    QCOMPARE(f->window->mainTab()->currentIndex(), 9);
    QCOMPARE(f->window->size(), QSize(400, 300));
    QVERIFY(!f->window->toolbar()->isVisible());
    QCOMPARE(f->find<QFrame>(QStringLiteral("外形框_解锁程序"))->geometry(), QRect(4, 7, 360, 176));
    QVERIFY(!f->window->toolbarButton(5)->isChecked());

    auto *edit = f->find<QLineEdit>(QStringLiteral("编辑框_密码"));
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    edit->setText(QStringLiteral("错的"));
    f->click(QStringLiteral("按钮_锁定程序_进入系统"));
    QCOMPARE(f->prompter.transcript(), QStringList{QStringLiteral("提示|密码错误")});
    QVERIFY(lock->isLocked());
    QVERIFY(!f->window->account());

    edit->setText(LedgerTestAccount::password());
    // Return in the password edit unlocks just as the 进入系统 button does.
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!lock->isLocked());
    QVERIFY(f->window->account());
    QCOMPARE(f->window->mainTab()->currentIndex(), 1);
    QCOMPARE(f->window->size(), QSize(1360, 768));
    QVERIFY(edit->text().isEmpty());
    QVERIFY(f->window->toolbar()->isVisible() && f->window->toolbar()->isEnabled());
    QVERIFY(f->window->progressBar()->isVisible());
    // The lists were not loaded again: the same rows, and the tables are usable.
    QCOMPARE(f->salesCells(0), before);
    QCOMPARE(f->window->account()->table(TableId::SalesDetail).count(), 3);
    // The single call is the wrong-password prompt, so a successful unlock adds none.
    QCOMPARE(f->prompter.calls().size(), std::size_t(1));
}

// A table damaged while the program is locked makes the unlock name the table 销售详细 instead of
// reporting a wrong password; the lock stays and no account is opened.
void ShellFeaturesTest::unlockNamesADamagedTable()
{
    f->toolbar(8);
    auto *lock = f->window->findChild<LockScreen *>();
    QVERIFY(lock && lock->isLocked());
    // The file is changed only after the lock has taken the window's account away.
    QVERIFY(damageFieldType(f->data.folder() + QStringLiteral("销售详细.edb")));
    f->find<QLineEdit>(QStringLiteral("编辑框_密码"))->setText(LedgerTestAccount::password());
    f->click(QStringLiteral("按钮_锁定程序_进入系统"));
    QCOMPARE(f->prompter.transcript(),
             QStringList{QStringLiteral("提示|数据表“销售详细”已经受到破坏，无法打开！这不是密码错误，请用备份恢复这个数据表。")});
    QVERIFY(lock->isLocked());
    QVERIFY(!f->window->account());
}

// While the program was locked another ledger took the account and was killed during a restore,
// and a file held by a third program keeps the swap from being undone: the tables, half old and
// half new, are not opened until it is.
void ShellFeaturesTest::unlockRefusesAnUnsettledSwap()
{
    f->toolbar(8);
    auto *lock = f->window->findChild<LockScreen *>();
    QVERIFY(lock && lock->isLocked());
    QVERIFY(leaveUnsettledSwap(f->data.folder(), QStringLiteral("销售详细.edb")));
    f->find<QLineEdit>(QStringLiteral("编辑框_密码"))->setText(LedgerTestAccount::password());
    f->click(QStringLiteral("按钮_锁定程序_进入系统"));
    QCOMPARE(f->prompter.transcript(),
             QStringList{QStringLiteral("提示|上次恢复备份或修改密码没有完成，数据表“销售详细”无法还原！"
                                        "请关闭可能正在使用帐号文件夹中文件的程序（如杀毒软件、同步软件）后重新解锁。")});
    QVERIFY(lock->isLocked());
    QVERIFY(!f->window->account());

    // Once the obstacle is removed, the same password must unlock with no prompt, and the table
    // must count its three records again.
    QVERIFY(removeSwapObstacle(f->data.folder(), QStringLiteral("销售详细.edb")));
    // Clears the earlier refusal so that calls().empty() judges only the second attempt.
    f->prompter.clearCalls();
    f->find<QLineEdit>(QStringLiteral("编辑框_密码"))->setText(LedgerTestAccount::password());
    f->click(QStringLiteral("按钮_锁定程序_进入系统"));
    QVERIFY(f->prompter.calls().empty());
    QVERIFY(!lock->isLocked());
    QCOMPARE(f->window->account()->table(TableId::SalesDetail).count(), 3);
}

// Locks through the settings button instead of the toolbar. A half-typed password is dropped when
// the locked program goes to the tray and comes back, while the lock and its explanation label
// remain.
void ShellFeaturesTest::restoreFromTrayEmptiesThePasswordEdit()
{
    f->click(QStringLiteral("按钮程序设置_锁定程序"));
    auto *lock = f->window->findChild<LockScreen *>();
    QVERIFY(lock->isLocked());
    auto *edit = f->find<QLineEdit>(QStringLiteral("编辑框_密码"));
    edit->setText(QStringLiteral("半截"));
    lock->hideLockedProgramToTray();
    lock->restoreFromTray();
    QVERIFY(f->window->isVisible());
    QVERIFY(edit->text().isEmpty());
    QVERIFY(lock->isLocked());
    QVERIFY(f->find<QLabel>(QStringLiteral("标签_锁定程序说明"))->text().startsWith(QStringLiteral("锁定程序用于")));
}

void ShellFeaturesTest::droppedArchiveFillsThePath()
{
    auto *group = f->find<QGroupBox>(QStringLiteral("分组框_程序设置_读取信息"));
    const auto drop = [group](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(group, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(group, &event);
        QCoreApplication::processEvents();
    };
    // No file at all reaches the check as an empty list.
    f->window->findChild<BackupDropTarget *>()->acceptDroppedBackup({});
    drop({QUrl::fromLocalFile(QStringLiteral("/x/说明.txt"))});
    drop({QUrl::fromLocalFile(QStringLiteral("/x/2016年8月3日.zip"))});
    QCOMPARE(f->prompter.transcript(), (QStringList{QStringLiteral("提示|不能识别非单文件的文件数组！"),
                                                    QStringLiteral("抱歉|文件不是程序生成的压缩包！")}));
    QCOMPARE(f->find<QLineEdit>(QStringLiteral("编辑框_读取信息_压缩包地址"))->text(),
             QStringLiteral("/x/2016年8月3日.zip"));
}

void ShellFeaturesTest::backupWritesTheDatedArchive()
{
    QTemporaryDir target;
    // The folder chooser opened by pressing the address label is answered in advance with the
    // temporary directory.
    f->prompter.answerFolder(target.path());
    QTest::mousePress(f->find<QLabel>(QStringLiteral("标签_保存信息_地址")), Qt::LeftButton);
    QCOMPARE(f->find<QLineEdit>(QStringLiteral("编辑框_保存地址"))->text(), target.path());

    auto *panels = f->window->findChild<BackupPanels *>();
    QSignalSpy finished(panels, &BackupPanels::backupFinished);
    f->click(QStringLiteral("按钮_保存信息_保存"));
    // Checked straight after the click: the backup runs asynchronously and holds the busy lock
    // until backupFinished.
    QVERIFY(f->window->busyLock().isBusy());
    QVERIFY(finished.wait(10000));
    QVERIFY(!f->window->busyLock().isBusy());

    // The expected name is built from dateText of today, so the test fixes no date.
    const QString name = dateText(QDate::currentDate()) + QStringLiteral(".zip");
    QCOMPARE(f->find<QLineEdit>(QStringLiteral("编辑框_保存名称"))->text(), name);
    QVERIFY(QFileInfo::exists(target.path() + u'/' + name));
    QCOMPARE(f->label(QStringLiteral("标签_压缩提示")), QStringLiteral("压缩完成！"));
    QCOMPARE(f->label(QStringLiteral("标签_压缩进度_提示")), QStringLiteral("压缩进度： 100%"));
    QCOMPARE(f->find<QProgressBar>(QStringLiteral("进度条_保存信息_压缩进度"))->value(), 100);
    QVERIFY(f->prompter.calls().size() == 1); // the folder choice only
}

// The archive must pass the program's own restore, which refuses such a settings file.
void ShellFeaturesTest::backupLeavesOutAnOversizedSettingsFileAndSaysSo()
{
    {
        // Writes IniFile::MaxBytes + 1 spaces, one byte past the settings file's bound.
        QFile settings(Paths::settingsPath(f->data.folder()));
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(QByteArray(IniFile::MaxBytes + 1, ' '));
    }
    QTemporaryDir target;
    f->find<QLineEdit>(QStringLiteral("编辑框_保存地址"))->setText(target.path());
    f->find<QLineEdit>(QStringLiteral("编辑框_保存名称"))->setText(QStringLiteral("备份"));
    auto *panels = f->window->findChild<BackupPanels *>();
    QSignalSpy finished(panels, &BackupPanels::backupFinished);
    f->click(QStringLiteral("按钮_保存信息_保存"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(f->label(QStringLiteral("标签_压缩提示")), QStringLiteral("压缩完成！"));
    QCOMPARE(f->prompter.transcript(),
             QStringList{QStringLiteral("提示|程序配置.ini不是程序的设置文件（过大或不是普通文件），没有放入压缩包；"
                                        "恢复这个压缩包时，帐号的设置保持不变。")});

    // closeAllTables releases the window's tables; restoreArchive is then called directly on the
    // new archive to show that the program's own restore accepts it.
    f->window->closeAllTables();
    RestoreRequest request;
    request.archivePath = target.path() + QStringLiteral("/备份.zip");
    request.targetFolder = f->data.folder();
    request.stagingRoot = f->services.paths.tempFolder();
    request.password = LedgerTestAccount::password();
    QCOMPARE(restoreArchive(request).status, RestoreStatus::Restored);
}

void ShellFeaturesTest::backupWithoutAFolderAsksForOne()
{
    // With no save address, the click only prompts and never takes the busy lock.
    f->click(QStringLiteral("按钮_保存信息_保存"));
    QCOMPARE(f->prompter.transcript(), QStringList{QStringLiteral("提示|请选择保存地址！")});
    QVERIFY(!f->window->busyLock().isBusy());
    // Nothing was saved, so the name box is as the user left it; a name typed now is the whole
    // name of the archive, not an addition to today's date.
    auto *name = f->find<QLineEdit>(QStringLiteral("编辑框_保存名称"));
    QVERIFY(name->text().isEmpty());
    name->setText(QStringLiteral("bk1"));
    QTemporaryDir target;
    f->find<QLineEdit>(QStringLiteral("编辑框_保存地址"))->setText(target.path());
    QSignalSpy finished(f->window->findChild<BackupPanels *>(), &BackupPanels::backupFinished);
    f->click(QStringLiteral("按钮_保存信息_保存"));
    QVERIFY(finished.wait(10000));
    // The typed name gains only .zip, and the folder holds that one file. The transcript still has
    // only the first prompt, so a successful backup adds none.
    QCOMPARE(name->text(), QStringLiteral("bk1.zip"));
    QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{QStringLiteral("bk1.zip")});
    QCOMPARE(f->prompter.transcript(), QStringList{QStringLiteral("提示|请选择保存地址！")});
}

// Viewing an archive moves the session's account folder to a new view- folder directly under temp,
// loads its five rows, prompts success and clears the password edit, while the account's own files
// keep their three records.
void ShellFeaturesTest::viewOnlyRestoreShowsTheArchivesRows()
{
    QTemporaryDir dir;
    const QString archive = archiveOfAnotherAccount(dir.path(), 5, QStringLiteral("李四密码"));
    QVERIFY(!archive.isEmpty());
    const auto accountBefore = f->data.folder();

    f->find<QLineEdit>(QStringLiteral("编辑框_读取信息_压缩包地址"))->setText(archive);
    f->find<QRadioButton>(QStringLiteral("单选框_读取信息_不使用"))->setChecked(true);
    f->find<QLineEdit>(QStringLiteral("编辑框_读取信息_密码"))->setText(QStringLiteral("李四密码"));
    QSignalSpy finished(f->window->findChild<BackupPanels *>(), &BackupPanels::restoreFinished);
    f->click(QStringLiteral("按钮_读取信息_确定"));
    QVERIFY(finished.wait(10000));
    // settle lets the lists reload from the view folder before rows are counted.
    QVERIFY(f->settle());

    // A folder of its own under temp.
    const QFileInfo viewFolder(QDir::cleanPath(f->session.currentAccountFolder));
    // cleanPath removes the trailing slash so that path() gives the parent; the slash is added
    // back because tempFolder ends with one.
    QCOMPARE(viewFolder.path() + u'/', f->services.paths.tempFolder());
    QVERIFY(viewFolder.fileName().startsWith(QStringLiteral("view-")));
    QCOMPARE(f->find<QProgressBar>(QStringLiteral("进度条_读取信息_解压进度"))->value(), 100);
    QCOMPARE(f->salesRows(), 5);
    // The party's column is not fixed here, so the first three columns are searched for 旧客户4, the
    // fifth record's party.
    QVERIFY(f->salesCells(0).contains(QStringLiteral("旧客户4")) || f->salesCells(1).contains(QStringLiteral("旧客户4"))
            || f->salesCells(2).contains(QStringLiteral("旧客户4")));
    QCOMPARE(f->label(QStringLiteral("标签_解压提示")), QStringLiteral("解压提示：\r\n  解压完成！"));
    QCOMPARE(f->prompter.transcript(), QStringList{QStringLiteral("提示|操作成功！")});
    QVERIFY(f->find<QLineEdit>(QStringLiteral("编辑框_读取信息_密码"))->text().isEmpty());
    // The account's own tables were not touched.
    auto own = Account::open(accountBefore, LedgerTestAccount::password(), RecordTable::Access::ReadOnly).account;
    QVERIFY(own);
    QCOMPARE(own->table(TableId::SalesDetail).count(), 3);
}

// A wrong archive password under the use choice is refused: the prompt says the data did not
// change, the label reports failure, and the window keeps the account, its three rows, its folder,
// and no busy lock.
void ShellFeaturesTest::refusedRestoreKeepsTheAccountOpenAndUntouched()
{
    QTemporaryDir dir;
    const QString archive = archiveOfAnotherAccount(dir.path(), 5, QStringLiteral("李四密码"));
    QVERIFY(!archive.isEmpty());
    QVERIFY(f->restore(archive, UseChoice, QStringLiteral("错的")));

    QCOMPARE(f->prompter.transcript(), QStringList{QStringLiteral("提示|数据包的密码错误！原数据没有改动。")});
    QCOMPARE(f->label(QStringLiteral("标签_解压提示")), QStringLiteral("解压提示：\r\n  解压失败！"));
    // The progress stays where the restore stopped: extracted, not done.
    const int stoppedAt = f->find<QProgressBar>(QStringLiteral("进度条_读取信息_解压进度"))->value();
    // QVERIFY2 prints the value if the check fails; the label must show the same figure, e.g.
    // 解压进度： 40% when the bar stopped at 40.
    QVERIFY2(stoppedAt > 0 && stoppedAt < 100, qPrintable(QString::number(stoppedAt)));
    QCOMPARE(f->label(QStringLiteral("标签_解压进度_提示")), QStringLiteral("解压进度： %1%").arg(stoppedAt));
    QVERIFY(f->window->account());
    QCOMPARE(f->window->account()->table(TableId::SalesDetail).count(), 3);
    QCOMPARE(f->salesRows(), 3);
    QCOMPARE(f->session.currentAccountFolder, f->data.folder());
    QVERIFY(!f->window->busyLock().isBusy());
}

// Each row gives an alter that spoils 李四's files before zipping, together with the exact prompt
// expected when the restore refuses the archive.
void ShellFeaturesTest::restoreRefusalsNameTheirCause_data()
{
    using Alter = std::function<bool(const QString &)>;
    QTest::addColumn<Alter>("alter");
    QTest::addColumn<QString>("message");
    QTest::newRow("settings file beyond its bound")
        << Alter([](const QString &account) {
               // Succeeds only if more than MaxBytes bytes reach the file, so the archive really
               // carries a file past the bound.
               QFile file(account + QStringLiteral("程序配置.ini"));
               return file.open(QIODevice::WriteOnly) && file.write(QByteArray(IniFile::MaxBytes + 1, ' ')) > IniFile::MaxBytes;
           })
        << QStringLiteral("抱歉|解压失败！压缩包中的文件“程序配置.ini”过大，已拒绝读取，原数据没有改动。");
    QTest::newRow("a table with damaged fields")
        << Alter([](const QString &account) { return damageFieldType(account + QStringLiteral("销售详细.edb")); })
        << QStringLiteral("抱歉|解压失败！数据表“销售详细”已经受到破坏，无法打开（这不是密码错误），原数据没有改动。");
}

// The archive's password is right each time: what is wrong is named.
void ShellFeaturesTest::restoreRefusalsNameTheirCause()
{
    using Alter = std::function<bool(const QString &)>;
    QFETCH(Alter, alter);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString archive = archiveOfAnotherAccount(dir.path(), 2, QStringLiteral("李四密码"), alter);
    QVERIFY(!archive.isEmpty());
    f->find<QLineEdit>(QStringLiteral("编辑框_读取信息_压缩包地址"))->setText(archive);
    f->find<QRadioButton>(QStringLiteral("单选框_读取信息_使用"))->setChecked(true);
    f->find<QLineEdit>(QStringLiteral("编辑框_读取信息_密码"))->setText(QStringLiteral("李四密码"));
    QSignalSpy finished(f->window->findChild<BackupPanels *>(), &BackupPanels::restoreFinished);
    f->click(QStringLiteral("按钮_读取信息_确定"));
    QVERIFY(finished.wait(10000));

    QCOMPARE(f->prompter.transcript(), QStringList{message});
    QVERIFY(f->window->account());
    QCOMPARE(f->window->account()->table(TableId::SalesDetail).count(), 3);
    // The live settings file is either absent or within its bound, so the oversized file was not
    // copied in.
    QVERIFY(!QFileInfo::exists(f->data.folder() + QStringLiteral("程序配置.ini"))
            || QFileInfo(f->data.folder() + QStringLiteral("程序配置.ini")).size() <= IniFile::MaxBytes);
}

// The first click, with nothing filled, prompts that the source file does not exist. With an
// archive but neither radio checked, the second click asks for a choice. The account stays open
// throughout.
void ShellFeaturesTest::restoreNeedsAnArchiveAndAChoice()
{
    f->click(QStringLiteral("按钮_读取信息_确定"));
    QTemporaryDir dir;
    const QString archive = archiveOfAnotherAccount(dir.path(), 1, QStringLiteral("p"));
    f->find<QLineEdit>(QStringLiteral("编辑框_读取信息_压缩包地址"))->setText(archive);
    f->click(QStringLiteral("按钮_读取信息_确定"));
    QCOMPARE(f->prompter.transcript(), (QStringList{QStringLiteral("提示|源文件不存在！请重新选择"),
                                                    QStringLiteral("提示|请选择查看或将默认路径设置为解压后的路径！")}));
    QVERIFY(f->window->account());
}

void ShellFeaturesTest::anArchiveOfAFolderIsNoBackupOfAnAccount()
{
    // An account's files zipped together with their folder.
    QTemporaryDir dir;
    const QString account = dir.path() + QStringLiteral("/李四/");
    QVERIFY(QDir().mkpath(account));
    QCOMPARE(createMissingTables(account, QStringLiteral("李四密码"), KdfCost::minimal()).error, TableError::None);
    const QString archive = dir.path() + QStringLiteral("/李四.zip");
    // zip_open stores its failure code in error when it returns null.
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    for (const TableId id : AllTables) {
        const QByteArray path = QFile::encodeName(account + tableFileName(id));
        // Entry names keep the 李四/ prefix, so no table file sits at the archive's top level; the
        // restore refuses such an archive as holding no account data files.
        const QByteArray name = (QStringLiteral("李四/") + tableFileName(id)).toUtf8();
        // A length of -1 reads the source to its end; ZIP_FL_ENC_UTF_8 marks the name as UTF-8 for
        // its Chinese characters.
        QVERIFY(zip_file_add(z, name.constData(), zip_source_file(z, path.constData(), 0, -1), ZIP_FL_ENC_UTF_8) >= 0);
    }
    // The archive is written on zip_close; 0 means success.
    QCOMPARE(zip_close(z), 0);
    QVERIFY(f->restore(archive, UseChoice, QStringLiteral("李四密码")));

    QCOMPARE(f->prompter.transcript(), QStringList{QStringLiteral("抱歉|数据包中没有帐号的数据文件！原数据没有改动。")});
    QVERIFY(f->window->account());
    QCOMPARE(f->window->account()->table(TableId::SalesDetail).count(), 3);
    QCOMPARE(f->session.currentAccountFolder, f->data.folder());
}

// A view-only restore works on a locked copy of its own, which another ledger's login leaves
// alone, the next view replaces, the exit backup never archives and the end of the window removes.
void ShellFeaturesTest::aViewedCopyIsNeverTheAccountsBackup()
{
    QTemporaryDir dir;
    const QString archive = archiveOfAnotherAccount(dir.path(), 5, QStringLiteral("李四密码"));
    QVERIFY(!archive.isEmpty());
    // Restores with the view choice and settles; each call must give a new folder and remove the
    // previous one.
    const auto view = [&] { return f->restore(archive, ViewChoice, QStringLiteral("李四密码")) && f->settle(); };
    QVERIFY(view());
    const QString first = f->session.currentAccountFolder;
    QVERIFY(view());
    const QString second = f->session.currentAccountFolder;
    QVERIFY(second != first);
    QVERIFY(!QFileInfo::exists(first));
    QCOMPARE(f->salesRows(), 5);

    // Another ledger logs in meanwhile.
    QVERIFY(cleanTempFolder(f->services.paths, *f->services.paths.accountFolder(u"王五")));
    QVERIFY(QFileInfo::exists(second + QStringLiteral("销售详细.edb")));

    QVERIFY(f->find<QRadioButton>(QStringLiteral("单选框_打开自动备份"))->isChecked());
    // With automatic backup on, exiting must still leave no archive of today for 张三, because the
    // session points at the viewed copy.
    f->toolbar(11); // 退出程序
    const auto archiveOfToday = autoBackupArchivePath(f->services.paths, QStringLiteral("张三"), QDate::currentDate());
    QVERIFY(archiveOfToday);
    QVERIFY(!QFileInfo::exists(*archiveOfToday));
    // Destroying the window removes the view folder; temp is then absent or empty.
    f->window.reset();
    QVERIFY(!QFileInfo::exists(second));
    QVERIFY(!QFileInfo::exists(f->services.paths.tempFolder())
            || QDir(f->services.paths.tempFolder()).isEmpty());
}

// Mismatched entries are refused with one prompt. Matching ones run until passwordChangeFinished,
// after which the reopened tables still count three records and the next unlock accepts only the
// new password.
void ShellFeaturesTest::passwordChangeTakesEffectForTheNextUnlock()
{
    auto *one = f->find<QLineEdit>(QStringLiteral("编辑框_程序设置_密码1"));
    auto *two = f->find<QLineEdit>(QStringLiteral("编辑框_程序设置_密码2"));
    one->setText(QStringLiteral("新的"));
    two->setText(QStringLiteral("新"));
    f->click(QStringLiteral("按钮_程序设置_修改密码"));
    QCOMPARE(f->prompter.transcript(), QStringList{QStringLiteral("提示|输入不正确！")});

    two->setText(QStringLiteral("新的"));
    QSignalSpy finished(f->window->findChild<AccountSettingsPanel *>(), &AccountSettingsPanel::passwordChangeFinished);
    f->click(QStringLiteral("按钮_程序设置_修改密码"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(f->prompter.transcript().last(), QStringLiteral("提示|设置成功"));
    // The reopened tables work.
    QCOMPARE(f->window->account()->table(TableId::SalesDetail).count(), 3);

    f->toolbar(8);
    auto *edit = f->find<QLineEdit>(QStringLiteral("编辑框_密码"));
    edit->setText(LedgerTestAccount::password());
    f->click(QStringLiteral("按钮_锁定程序_进入系统"));
    QCOMPARE(f->prompter.transcript().last(), QStringLiteral("提示|密码错误"));
    edit->setText(QStringLiteral("新的"));
    f->click(QStringLiteral("按钮_锁定程序_进入系统"));
    QVERIFY(f->window->account());
}

// 2049 is refused and replaced by the default 500. 100abc is accepted and stored as typed text.
// The link shows 修改完毕！ and QTRY_COMPARE waits for it to revert. The refusal is the only prompt.
void ShellFeaturesTest::reminderChecksAndConfirms()
{
    auto *edit = f->find<QLineEdit>(QStringLiteral("编辑框_自动备份磁盘清理提醒"));
    auto *link = f->find<QLabel>(QStringLiteral("标签_数据备份说明4"));
    edit->setText(QStringLiteral("2049"));
    QTest::mousePress(link, Qt::LeftButton);
    QCOMPARE(f->prompter.transcript(), QStringList{QStringLiteral("提示|填入的数字不合理！将恢复到默认 500 MB")});
    QCOMPARE(edit->text(), QStringLiteral("500"));
    QCOMPARE(link->text(), QStringLiteral("确定修改"));

    edit->setText(QStringLiteral("100abc"));
    QTest::mousePress(link, Qt::LeftButton);
    QCOMPARE(link->text(), QStringLiteral("修改完毕！"));
    QTRY_COMPARE(link->text(), QStringLiteral("确定修改"));
    QCOMPARE(AccountSettings(f->data.folder()).reminderText(), QStringLiteral("100abc"));
    QCOMPARE(f->prompter.calls().size(), std::size_t(1));
}

// The label shows a calculating text until toolbar button 5 starts the count; usageShown then
// gives 0.00MB for the small test account, with no question asked.
void ShellFeaturesTest::usageIsShownOnceWithoutAQuestionWhenSmall()
{
    auto *usage = f->find<QLabel>(QStringLiteral("标签_数据备份说明3"));
    QCOMPARE(usage->text(), QStringLiteral("当前文件夹共占磁盘：正在计算..."));
    QSignalSpy shown(f->window->findChild<AccountSettingsPanel *>(), &AccountSettingsPanel::usageShown);
    f->toolbar(5);
    QVERIFY(shown.wait(10000));
    QCOMPARE(usage->text(), QStringLiteral("当前文件夹共占磁盘：0.00MB"));
    QVERIFY(f->prompter.calls().empty());
}

void ShellFeaturesTest::deletionAsksThreeTimes()
{
    // The fixture's account lies outside the data root: move the session into a real one.
    const QString folder = *f->services.paths.accountFolder(u"张三");
    QVERIFY(QDir().mkpath(folder));
    f->session.currentAccountFolder = folder;
    QSignalSpy back(f->window.get(), &MainWindow::returnToLoginRequested);

    // Answers are consumed in order: two yeses and then a no stop at the third question, so the
    // folder, the account and the login signal stay untouched.
    f->prompter.answerQuestion(true);
    f->prompter.answerQuestion(true);
    f->prompter.answerQuestion(false);
    f->click(QStringLiteral("按钮_程序设置_删除账户"));
    QCOMPARE(f->prompter.calls().size(), std::size_t(3));
    QCOMPARE(f->prompter.calls()[2].text, QStringLiteral("您确定继续的话，那就选择确定按钮！"));
    QVERIFY(QFileInfo::exists(folder));
    QVERIFY(f->window->account());
    QCOMPARE(back.count(), 0);

    // Three yeses remove the folder, release the account and emit returnToLoginRequested once,
    // with no problem recorded.
    for (int i = 0; i < 3; ++i)
        f->prompter.answerQuestion(true);
    f->click(QStringLiteral("按钮_程序设置_删除账户"));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!f->window->account());
    QCOMPARE(back.count(), 1);
    QVERIFY(f->prompter.problems().isEmpty());
}

QTEST_MAIN(ShellFeaturesTest)
#include "shell_features_test.moc"
