/*
 * Drives the login window through ShellHarness to cover account creation and login. The harness's
 * scripted prompter records each notice and input request as "title|text", and its queued answers
 * are consumed in order, so every test queues answers before the click that triggers them. Tests
 * lay out account folders on disk, including missing tables, locks, FIFOs, oversized settings,
 * unfinished swaps and damaged tables. They then check the transcript, the session flags, whether
 * the main window appeared, which exit codes were recorded and what the folder holds afterwards.
 * init and cleanup give each test function a fresh harness.
 */
#include "shell_harness.h"

#include "common/store/account.h"
#include "common/store/account_settings.h"
#include "common/store/ini_file.h"
#include "common/text/gbk.h"
#include "shell/ui/main_status_bar.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/unsettled_swap.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

namespace {

// Shown when some but not all tables are missing and the login repairs the account by asking for
// the password again.
const QString DamageNotice =
    QStringLiteral("程序数据库结构有所破坏，请输入密码！（如果和原先密码输入有差异，则可能导致数据库不能完全打开！）");

// Creates an empty file, making its folders first. QVERIFY here only returns from this helper.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Every entry of a folder by name, with the bytes of its regular files (others are never opened).
QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    // Hidden and system entries are included, so a leftover of any kind changes the result.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(info.absoluteFilePath());
        // Non-regular entries such as a FIFO map to empty bytes and are never opened, so taking
        // the snapshot cannot block.
        contents.insert(info.fileName(), info.isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return contents;
}

} // namespace

class LoginWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, so no state passes between
    // tests.
    void init() { h = std::make_unique<ShellHarness>(); }
    void cleanup() { h.reset(); }

    void windowShowsItsControlsAndTheAccounts();
    void createAccountThenLogInEndToEnd();
    void creationRefusesBadNamesAndPasswords_data();
    void creationRefusesBadNamesAndPasswords();
    void creationThatCannotWriteEndsTheProgram();
    void wrongPasswordKeepsTheLoginWindow();
    void loginRefusesUnregisteredNames();
    void loginRefusesTheStagingFolder();
    void aHeldAccountIsRefusedUntilItsHolderLetsGo();
    void loginProtectsTheClearTablesOfAProtectedAccount();
    void anOversizedSettingsFileIsSkippedWithANotice();
    void aFifoInPlaceOfTheSettingsFileNeitherHoldsUpTheLoginNorIsUsed();
    void anUnsettledSwapRefusesTheLoginAndWritesNothing();
    void aKilledSettingsWriteLeavesNothingBehindAfterTheNextLogin();
    void aDamagedTableIsNamedNotCalledAWrongPassword();
    void repairAsksForANewPassword_data();
    void repairAsksForANewPassword();
    void cancelledRepairFailsAsAWrongPassword();
    void loginGoesOnWhenTheFirstLoadNeverReports();
    void enterInTheComboLogsInAndChoosingAnAccountClearsThePassword();
    void closeBoxAndExitButton();

private:
    std::unique_ptr<ShellHarness> h;
};

void LoginWindowTest::windowShowsItsControlsAndTheAccounts()
{
    h->createAccount(QStringLiteral("乙帐号"), QStringLiteral("pw"));
    h->createAccount(QStringLiteral("甲帐号"), QStringLiteral("pw"));
    // A folder without tables, so it is not listed as an account.
    QDir().mkpath(h->paths().dataRoot() + QStringLiteral("空文件夹"));
    LoginWindow *login = h->showLogin();

    QCOMPARE(login->windowTitle(), QStringLiteral("Zelquor进销存 4.9"));
    QCOMPARE(login->size(), QSize(382, 278));
    QVERIFY(login->isVisible());
    const auto label = [login](const char16_t *name) { return login->findChild<QLabel *>(QString::fromUtf16(name)); };
    QVERIFY(login->findChild<QWidget *>(QStringLiteral("_启动窗口_登录选择夹")));
    QCOMPARE(label(u"_启动窗口_登录选择夹_软件标题")->text(), QStringLiteral("进销存管理系统"));
    QCOMPARE(label(u"标签_创建账户")->text(), QStringLiteral("创建账户"));
    // The login explanation label stays hidden until a login is under way.
    QVERIFY(!label(u"_启动窗口_登录选择夹_登录说明")->isVisible());
    QCOMPARE(h->passwordEdit()->echoMode(), QLineEdit::Password);
    QVERIFY(h->accountCombo()->isEditable());
    QVERIFY(h->loginButton()->isEnabled() && h->quitButton()->isEnabled());

    QStringList items;
    for (int i = 0; i < h->accountCombo()->count(); ++i)
        items << h->accountCombo()->itemText(i);
    QCOMPARE(items.size(), 2);
    QVERIFY(items.contains(QStringLiteral("甲帐号")) && items.contains(QStringLiteral("乙帐号")));
    // Both accounts are listed, but none is preselected.
    QVERIFY(h->accountCombo()->currentText().isEmpty());
}

void LoginWindowTest::createAccountThenLogInEndToEnd()
{
    // A staging folder left over from an earlier run. The successful login below removes it.
    touch(h->paths().tempFolder() + QStringLiteral("旧帐号/销售详细.edb"));
    h->showLogin();
    h->accountCombo()->setEditText(QStringLiteral("张三"));
    // Two answers for the password and its confirmation, queued before the click that asks for
    // them.
    h->prompter.answerInput(QStringLiteral("口令1"));
    h->prompter.answerInput(QStringLiteral("口令1"));
    QTest::mouseClick(h->login()->findChild<QLabel *>(QStringLiteral("标签_创建账户")), Qt::LeftButton);

    QCOMPARE(h->prompter.transcript(), (QStringList{QStringLiteral("请输入|请输入密码"), QStringLiteral("请输入|请重新输入密码"),
                                                    QStringLiteral("提示|帐号创建成功！请输入密码登录。")}));
    // The next key goes to the password box, never into the account name in clear text.
    QCOMPARE(h->login()->focusWidget(), static_cast<QWidget *>(h->passwordEdit()));
    // Both password requests are masked.
    QCOMPARE(h->prompter.calls()[0].echo, InputEcho::Masked);
    QCOMPARE(h->prompter.calls()[1].echo, InputEcho::Masked);
    const QString folder = h->accountFolder(QStringLiteral("张三"));
    QVERIFY(missingTables(folder).empty());
    QCOMPARE(AccountSettings(folder).loadModeText(), QStringLiteral("普通模式"));
    // Created, not logged in, not listed: the user logs in with the name still in the combo.
    QVERIFY(!h->mainWindow());
    // Creation does not add the account to the combo.
    QCOMPARE(h->accountCombo()->count(), 0);
    QCOMPARE(h->accountCombo()->currentText(), QStringLiteral("张三"));

    h->prompter.clearCalls();
    QPointer<LoginWindow> login = h->login();
    h->passwordEdit()->setText(QStringLiteral("口令1"));
    QTest::mouseClick(h->loginButton(), Qt::LeftButton);
    // The login window is deleted through deferred deletion, so posted deletes are processed
    // before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A correct password goes through with no prompt at all.
    QVERIFY(h->prompter.calls().empty());
    QVERIFY(!login);
    MainWindow *main = h->mainWindow();
    QVERIFY(main && main->isVisible());
    QCOMPARE(main->windowTitle(), QStringLiteral("Zelquor进销存"));
    QCOMPARE(main->size(), QSize(1360, 768));
    QVERIFY(main->hasCompletedFirstSalesLoad());
    QVERIFY(h->session.mainWindowLoaded);
    QCOMPARE(h->session.currentAccountName, QStringLiteral("张三"));
    QCOMPARE(h->session.currentAccountFolder, folder);
    QCOMPARE(main->statusBar()->partText(0), QStringLiteral(" 当前用户："));
    QCOMPARE(main->statusBar()->partText(1), QStringLiteral("张三"));
    QCOMPARE(main->statusBar()->partText(2), QStringLiteral(" 当前状态："));
    QVERIFY(main->account());
    for (const TableId id : AllTables)
        QVERIFY(main->account()->has(id));
    QCOMPARE(main->mainTab()->currentIndex(), 0);
    QVERIFY(main->toolbarButton(0)->isChecked());

    // The main window's hooks run in this order: the directories and lists load first, with the
    // sales list forced, then the drag handlers are registered.
    QCOMPARE(h->hookCalls,
             (QStringList{QStringLiteral("loadSupplierDirectory"), QStringLiteral("loadPurchaseList"),
                          QStringLiteral("loadCustomerDirectory"), QStringLiteral("loadSalesList(force)"),
                          QStringLiteral("registerSalesListDragSelect"), QStringLiteral("registerPurchaseListDragSelect"),
                          QStringLiteral("registerSupplierDirectoryDragScroll"),
                          QStringLiteral("registerCustomerDirectoryDragScroll")}));

    // The login removed the staging folder made at the start, and made the account's auto-backup
    // folder.
    QVERIFY(!QFileInfo::exists(h->paths().tempFolder()));
    QVERIFY(QFileInfo(h->paths().autoBackupRoot() + QStringLiteral("张三")).isDir());
    QVERIFY(main->findChild<QRadioButton *>(QStringLiteral("单选框_打开自动备份"))->isChecked());
    QCOMPARE(main->findChild<QLineEdit *>(QStringLiteral("编辑框_自动备份磁盘清理提醒"))->text(), QStringLiteral("500"));
}

void LoginWindowTest::creationRefusesBadNamesAndPasswords_data()
{
    QTest::addColumn<QString>("name");
    // Each input answers one request in order; "<cancel>" cancels that request.
    QTest::addColumn<QStringList>("inputs"); // "<cancel>" cancels
    QTest::addColumn<QStringList>("transcript");
    QTest::addColumn<bool>("created");

    const QString ask1 = QStringLiteral("请输入|请输入密码");
    const QString ask2 = QStringLiteral("请输入|请重新输入密码");
    QTest::newRow("empty name") << QString() << QStringList()
                                << QStringList{QStringLiteral("提示|请在帐号输入框中输入您需要创建的帐号！")} << false;
    QTest::newRow("parent folder") << QStringLiteral("..") << QStringList()
                                   << QStringList{QStringLiteral("提示|请在帐号输入框中输入您需要创建的帐号！")} << false;
    QTest::newRow("separator") << QStringLiteral("a/b") << QStringList()
                               << QStringList{QStringLiteral("提示|请在帐号输入框中输入您需要创建的帐号！")} << false;
    QTest::newRow("staging folder") << QStringLiteral("temp") << QStringList()
                                    << QStringList{QStringLiteral("提示|这个名称是程序自用的文件夹，不能作为帐号！")} << false;
    QTest::newRow("backup folder") << QStringLiteral("自动备份") << QStringList()
                                   << QStringList{QStringLiteral("提示|这个名称是程序自用的文件夹，不能作为帐号！")} << false;
    QTest::newRow("existing") << QStringLiteral("已有") << QStringList()
                              << QStringList{QStringLiteral("提示|已经存在这个帐号！")} << false;
    QTest::newRow("mismatch, empty, then good")
        << QStringLiteral("新帐号") << QStringList{u"a"_qs, u"b"_qs, u""_qs, u""_qs, u"c"_qs, u"c"_qs}
        << QStringList{ask1, ask2, QStringLiteral("提示|两次输入不一致！"), ask1, ask2, QStringLiteral("提示|不能为空密码！"), ask1, ask2,
                          QStringLiteral("提示|帐号创建成功！请输入密码登录。")}
        << true;
    QTest::newRow("cancel first") << QStringLiteral("新帐号") << QStringList{u"<cancel>"_qs} << QStringList{ask1} << false;
    // Cancelling either request ends creation without a table.
    QTest::newRow("cancel second") << QStringLiteral("新帐号") << QStringList{u"a"_qs, u"<cancel>"_qs}
                                   << QStringList{ask1, ask2} << false;
}

void LoginWindowTest::creationRefusesBadNamesAndPasswords()
{
    QFETCH(QString, name);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, transcript);
    QFETCH(bool, created);

    QDir().mkpath(h->accountFolder(QStringLiteral("已有")));
    h->showLogin();
    for (const QString &input : inputs) {
        if (input == u"<cancel>")
            h->prompter.cancelInput();
        else
            h->prompter.answerInput(input);
    }
    h->accountCombo()->setEditText(name);
    QTest::mouseClick(h->login()->findChild<QLabel *>(QStringLiteral("标签_创建账户")), Qt::LeftButton);

    QCOMPARE(h->prompter.transcript(), transcript);
    QVERIFY(h->prompter.problems().isEmpty());
    // A name with no account folder yields no folder, which counts as nothing created.
    const auto folder = h->paths().accountFolder(name);
    QCOMPARE(folder && QFileInfo::exists(Paths::tablePath(*folder, TableId::SalesDetail)), created);
    if (created) {
        // Only the "mismatch, empty, then good" row creates an account, with password "c", which
        // must open its tables.
        auto opened = Account::open(*folder, QStringLiteral("c"));
        QCOMPARE(opened.error, TableError::None);
    }
    // None of these refusals ends the program.
    QVERIFY(h->exitCodes.isEmpty());
}

void LoginWindowTest::creationThatCannotWriteEndsTheProgram()
{
    // A file where the software folder belongs: no folder and no table can be made.
    touch(h->paths().softwareFolder().chopped(1));
    h->showLogin();
    h->prompter.answerInput(QStringLiteral("pw"));
    h->prompter.answerInput(QStringLiteral("pw"));
    h->accountCombo()->setEditText(QStringLiteral("张三"));
    QTest::mouseClick(h->login()->findChild<QLabel *>(QStringLiteral("标签_创建账户")), Qt::LeftButton);

    QCOMPARE(h->prompter.transcript().last(), QStringLiteral("提示|程序出现错误！"));
    // After the error notice the program is asked to exit with code 0.
    QCOMPARE(h->exitCodes, QList<int>{0});
}

void LoginWindowTest::wrongPasswordKeepsTheLoginWindow()
{
    h->createAccount(QStringLiteral("张三"), QStringLiteral("right"));
    h->showLogin();
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("wrong"));

    QCOMPARE(h->prompter.transcript(), QStringList{QStringLiteral("提示|密码输入错误！")});
    QVERIFY(!h->mainWindow());
    // After a wrong password the window stays usable: visible, enabled, with both buttons on and
    // the explanation hidden again.
    QVERIFY(h->login() && h->login()->isVisible() && h->login()->isEnabled());
    QVERIFY(h->loginButton()->isEnabled());
    QVERIFY(h->quitButton()->isEnabled());
    QVERIFY(!h->login()->findChild<QLabel *>(QStringLiteral("_启动窗口_登录选择夹_登录说明"))->isVisible());
    QVERIFY(!h->session.loginInProgress);
    // The wrong password is cleared from the box.
    QVERIFY(h->passwordEdit()->text().isEmpty());

    h->prompter.clearCalls();
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("right"));
    QVERIFY(h->prompter.calls().empty());
    QVERIFY(h->mainWindow() && h->mainWindow()->isVisible());
}

void LoginWindowTest::loginRefusesUnregisteredNames()
{
    QDir().mkpath(h->paths().autoBackupRoot());
    h->showLogin();
    // Empty, unknown, the backup folder (which exists here), "..", and a path that leaves the data
    // root all get the same notice.
    for (const QString &name : {QString(), QStringLiteral("没有的帐号"), QStringLiteral("自动备份"), QStringLiteral(".."),
                                QStringLiteral("../Zelquor进销存")}) {
        h->prompter.clearCalls();
        h->typeAndLogIn(name, QStringLiteral("pw"));
        QCOMPARE(h->prompter.transcript(), QStringList{QStringLiteral("提示|请先注册这个账户！")});
        QVERIFY(!h->session.loginInProgress);
        QVERIFY(h->loginButton()->isEnabled());
    }
    QVERIFY(!h->mainWindow());
}

void LoginWindowTest::loginRefusesTheStagingFolder()
{
    // What a view-only restore leaves: some tables in "temp". A login would repair it into an
    // account that the next login deletes.
    touch(h->paths().tempFolder() + QStringLiteral("销售详细.edb"));
    h->showLogin();
    // The staging folder is refused under both cases of its name.
    for (const QString &name : {QStringLiteral("temp"), QStringLiteral("Temp")}) {
        h->prompter.clearCalls();
        h->typeAndLogIn(name, QStringLiteral("pw"));
        QCOMPARE(h->prompter.transcript(), QStringList{QStringLiteral("提示|请先注册这个账户！")});
    }
    QVERIFY(!h->mainWindow());
    // The refused logins leave the staging folder's table untouched.
    QCOMPARE(QDir(h->paths().tempFolder()).entryList(QDir::Files), QStringList{QStringLiteral("销售详细.edb")});
}

void LoginWindowTest::aHeldAccountIsRefusedUntilItsHolderLetsGo()
{
    h->createAccount(QStringLiteral("张三"), QStringLiteral("pw"));
    const QString folder = h->accountFolder(QStringLiteral("张三"));
    h->showLogin();
    {
        // Another running ledger holds the account.
        const AccountLock::Result other = AccountLock::acquire(folder);
        QVERIFY(other.lock);
        h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("pw"));
        QCOMPARE(h->prompter.transcript(),
                 QStringList{QStringLiteral("提示|这个帐号正在被另一个Zelquor进销存使用（进程号：%1），不能同时登录！请先退出那个程序。")
                                 .arg(QCoreApplication::applicationPid())});
        QVERIFY(!h->mainWindow());
        QVERIFY(!h->session.loginInProgress);
        QVERIFY(h->loginButton()->isEnabled());
    }

    h->prompter.clearCalls();
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("pw"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainWindow *main = h->mainWindow();
    QVERIFY(main && main->account());
    QVERIFY(h->prompter.calls().empty());
    // Now this ledger holds it, until its tables close at exit.
    QCOMPARE(AccountLock::acquire(folder).refusal, AccountLock::Refusal::HeldElsewhere);
    // Triggering toolbar button 11 releases the account, as the next acquire shows.
    main->toolbarButton(11)->trigger();
    QVERIFY(AccountLock::acquire(folder).lock);
}

void LoginWindowTest::loginProtectsTheClearTablesOfAProtectedAccount()
{
    h->createAccount(QStringLiteral("张三"), QStringLiteral("pw"));
    const QString folder = h->accountFolder(QStringLiteral("张三"));
    // A table an older creation left in the clear when it was killed.
    const QString clearPath = Paths::tablePath(folder, TableId::SalesDirectory);
    QVERIFY(writeEmptyTable(clearPath, TableId::SalesDirectory));

    h->showLogin();
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("wrong"));
    QCOMPARE(h->prompter.transcript(), QStringList{QStringLiteral("提示|密码输入错误！")});
    // A wrong password does not touch the clear table: it still opens with an empty password and
    // is not protected.
    QVERIFY(!RecordTable::open(clearPath, QString()).table->isProtected());

    h->prompter.clearCalls();
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("pw"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(h->prompter.calls().empty());
    MainWindow *main = h->mainWindow();
    QVERIFY(main && main->account());
    for (const TableId id : AllTables)
        QVERIFY(main->account()->table(id).isProtected());
    main->closeAllTables();
    // Once the tables are closed, the formerly clear table refuses another password.
    QCOMPARE(RecordTable::open(clearPath, QStringLiteral("any")).error, TableError::WrongPassword);
}

void LoginWindowTest::anOversizedSettingsFileIsSkippedWithANotice()
{
    h->createAccount(QStringLiteral("张三"), QStringLiteral("pw"));
    const QString folder = h->accountFolder(QStringLiteral("张三"));
    QFile settings(Paths::settingsPath(folder));
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(*gbk::encode(QStringLiteral("[数据备份]\r\n自动备份=假\r\n")));
    // Padding with MaxBytes spaces puts the file over the limit whatever the header's size.
    settings.write(QByteArray(IniFile::MaxBytes, ' '));
    settings.close();

    h->showLogin();
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("pw"));
    QCOMPARE(h->prompter.transcript(),
             QStringList{QStringLiteral("提示|程序配置.ini过大，不是程序的设置文件，程序将使用默认设置，设置的改动也不会保存！"
                                        "（请删除帐号文件夹中的程序配置.ini）")});
    MainWindow *main = h->mainWindow();
    QVERIFY(main && main->isVisible());
    // The defaults, not the file's 假.
    QVERIFY(main->findChild<QRadioButton *>(QStringLiteral("单选框_打开自动备份"))->isChecked());
    // The oversized file is left in place; the notice asks the user to delete it.
    QVERIFY(QFileInfo(Paths::settingsPath(folder)).size() > IniFile::MaxBytes);
}

void LoginWindowTest::aFifoInPlaceOfTheSettingsFileNeitherHoldsUpTheLoginNorIsUsed()
{
    h->createAccount(QStringLiteral("张三"), QStringLiteral("pw"));
    const QString settings = Paths::settingsPath(h->accountFolder(QStringLiteral("张三")));
    QVERIFY(FifoWatchdog::make(settings));
    FifoWatchdog watchdog(settings);

    h->showLogin();
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("pw"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Stopped before checking, so the watchdog reports only the login itself.
    watchdog.stop();
    QVERIFY2(!watchdog.fired(), "the login waited on the FIFO");
    QCOMPARE(h->prompter.transcript(),
             QStringList{QStringLiteral("提示|程序配置.ini不是普通文件，不是程序的设置文件，程序将使用默认设置，设置的改动也不会保存！"
                                        "（请删除帐号文件夹中的程序配置.ini）")});
    MainWindow *main = h->mainWindow();
    QVERIFY(main && main->isVisible() && main->account());
    QVERIFY(main->findChild<QRadioButton *>(QStringLiteral("单选框_打开自动备份"))->isChecked());
    // The FIFO is not replaced by a regular settings file.
    QVERIFY(QFileInfo::exists(settings) && !QFileInfo(settings).isFile());
}

void LoginWindowTest::anUnsettledSwapRefusesTheLoginAndWritesNothing()
{
    h->createAccount(QStringLiteral("张三"), QStringLiteral("pw"));
    const QString folder = h->accountFolder(QStringLiteral("张三"));
    // A restore killed midway: 销售详细's old file is set aside, and something another program
    // holds stands in its place, so it cannot go back. 进货目录 and the settings file are missing:
    // a login that went on would write them afresh.
    QVERIFY(leaveUnsettledSwap(folder, QStringLiteral("销售详细.edb")));
    QVERIFY(QFile::remove(Paths::tablePath(folder, TableId::PurchaseDirectory)));
    QVERIFY(QFile::remove(Paths::settingsPath(folder)));
    // Snapshot of the folder before the refused login, compared byte for byte afterwards.
    const auto before = folderContents(folder);

    h->showLogin();
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("pw"));
    QCOMPARE(h->prompter.transcript(),
             QStringList{QStringLiteral("提示|上次恢复备份或修改密码没有完成，数据表“销售详细”无法还原！"
                                        "请关闭可能正在使用帐号文件夹中文件的程序（如杀毒软件、同步软件）后重新登录。")});
    QVERIFY(!h->mainWindow());
    QVERIFY(h->login() && h->login()->isVisible() && h->loginButton()->isEnabled() && h->quitButton()->isEnabled());
    QVERIFY(!h->session.loginInProgress);
    // Nothing written, no table made from its template, no lock left behind.
    QCOMPARE(folderContents(folder), before);

    // Once the other program lets go, the next login puts the old table back and goes on.
    QVERIFY(removeSwapObstacle(folder, QStringLiteral("销售详细.edb")));
    h->prompter.clearCalls();
    // The restored account still lacks the purchase directory, so the login repairs it and asks
    // for a new password twice.
    h->prompter.answerInput(QStringLiteral("pw"));
    h->prompter.answerInput(QStringLiteral("pw"));
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("pw"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The first prompt is the repair notice, so the old sales table was put back without a
    // complaint.
    QCOMPARE(h->prompter.transcript().value(0), u"提示|"_qs + DamageNotice);
    QVERIFY(h->mainWindow() && h->mainWindow()->account());
    // The journal and the set-aside copy are both gone once the swap is settled.
    QVERIFY(!QFileInfo::exists(folder + Paths::swapJournalName()));
    QVERIFY(!QFileInfo::exists(Paths::tablePath(folder, TableId::SalesDetail) + QStringLiteral(".swap-old")));
}

void LoginWindowTest::aKilledSettingsWriteLeavesNothingBehindAfterTheNextLogin()
{
    h->createAccount(QStringLiteral("张三"), QStringLiteral("pw"));
    const QString settings = Paths::settingsPath(h->accountFolder(QStringLiteral("张三")));
    // A leftover temporary settings file with a hex suffix.
    touch(settings + QStringLiteral(".tmp-0123456789abcdef"));
    // A file with the same prefix but a non-hex suffix.
    touch(settings + QStringLiteral(".tmp-说明"));
    h->showLogin();
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("pw"));
    QVERIFY(h->mainWindow());
    QVERIFY(!QFileInfo::exists(settings + QStringLiteral(".tmp-0123456789abcdef")));
    // Only the hex-suffixed leftover is removed; the other file is kept.
    QVERIFY(QFileInfo::exists(settings + QStringLiteral(".tmp-说明")));
}

void LoginWindowTest::aDamagedTableIsNamedNotCalledAWrongPassword()
{
    h->createAccount(QStringLiteral("张三"), QStringLiteral("pw"));
    QFile sales(Paths::tablePath(h->accountFolder(QStringLiteral("张三")), TableId::SalesDetail));
    QVERIFY(sales.open(QIODevice::ReadWrite));
    // The type of the fourth field's descriptor: no type the engine knows.
    QVERIFY(sales.seek(116 + 72 * 3 + 20));
    QCOMPARE(sales.write("\x63", 1), qint64(1));
    sales.close();

    h->showLogin();
    // The right password gets the damage notice naming the table, while a wrong one still gets the
    // plain wrong-password notice.
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("pw"));
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("wrong"));
    QCOMPARE(h->prompter.transcript(),
             (QStringList{QStringLiteral("提示|数据表“销售详细”已经受到破坏，无法打开！这不是密码错误，请用备份恢复这个数据表。"),
                          QStringLiteral("提示|密码输入错误！")}));
    QVERIFY(!h->mainWindow());
    QVERIFY(h->login() && h->loginButton()->isEnabled());
    // A damaged table leaves the login window usable, with no login under way.
    QVERIFY(!h->session.loginInProgress);
}

void LoginWindowTest::repairAsksForANewPassword_data()
{
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("notice");
    QTest::newRow("three missing") << 3 << DamageNotice;
    // With all six tables gone, the repair asks only for the password, without the damage notice.
    QTest::newRow("all missing") << 6 << QStringLiteral("请输入您的密码！");
}

void LoginWindowTest::repairAsksForANewPassword()
{
    QFETCH(int, removed);
    QFETCH(QString, notice);
    h->createAccount(QStringLiteral("张三"), QStringLiteral("pw"));
    const QString folder = h->accountFolder(QStringLiteral("张三"));
    for (int i = 0; i < removed; ++i)
        QVERIFY(QFile::remove(Paths::tablePath(folder, AllTables[std::size_t(5 - i)])));

    h->showLogin();
    // While the repair asks, the login is under way: the close box is refused.
    bool closeAllowed = true;
    // Tries the close box while the notice is up; a login under way must refuse it.
    h->prompter.onPrompt = [&](const PromptCall &call) {
        if (call.text == notice)
            closeAllowed = h->login()->close();
    };
    h->prompter.answerInput(QStringLiteral("pw"));
    h->prompter.answerInput(QStringLiteral("pw"));
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("pw"));

    // The password typed at login is followed by a repair that asks for the new password twice.
    QCOMPARE(h->prompter.transcript(), (QStringList{u"提示|"_qs + notice, u"请输入|请输入密码"_qs, u"请输入|请重新输入密码"_qs}));
    QVERIFY(!closeAllowed);
    QVERIFY(missingTables(folder).empty());
    QVERIFY(h->mainWindow() && h->mainWindow()->isVisible());
    QVERIFY(h->exitCodes.isEmpty());
}

void LoginWindowTest::cancelledRepairFailsAsAWrongPassword()
{
    h->createAccount(QStringLiteral("张三"), QStringLiteral("pw"));
    const QString folder = h->accountFolder(QStringLiteral("张三"));
    QVERIFY(QFile::remove(Paths::tablePath(folder, TableId::SalesDirectory)));
    h->showLogin();
    h->prompter.cancelInput();
    h->typeAndLogIn(QStringLiteral("张三"), QStringLiteral("pw"));

    QCOMPARE(h->prompter.transcript(),
             (QStringList{u"提示|"_qs + DamageNotice, u"请输入|请输入密码"_qs, u"提示|密码输入错误！"_qs}));
    // The cancelled repair makes nothing, so the removed table is still missing.
    QCOMPARE(missingTables(folder), std::vector<TableId>{TableId::SalesDirectory});
    QVERIFY(!h->mainWindow());
    QVERIFY(!h->session.loginInProgress);
}

void LoginWindowTest::loginGoesOnWhenTheFirstLoadNeverReports()
{
    // With no grace period, and the sales load replaced by a call that never reports, the first
    // load never completes.
    h->services.timing.firstLoadGraceMs = 0;
    h->extraFeatures.push_back([](MainWindow &, MainWindowHooks &hooks) { hooks.loadSalesList = [](bool) {}; });
    MainWindow *main = h->loggedIn();
    // The main window is shown anyway, but neither the window nor the session counts the first
    // load as done.
    QVERIFY(main && main->isVisible());
    QVERIFY(!main->hasCompletedFirstSalesLoad());
    QVERIFY(!h->session.mainWindowLoaded);
}

void LoginWindowTest::enterInTheComboLogsInAndChoosingAnAccountClearsThePassword()
{
    h->createAccount(QStringLiteral("张三"), QStringLiteral("pw"));
    h->createAccount(QStringLiteral("李四"), QStringLiteral("pw"));
    h->showLogin();
    QComboBox *combo = h->accountCombo();
    combo->setCurrentIndex(0);
    h->passwordEdit()->setText(QStringLiteral("typed"));
    // Choosing another account from the list clears any password already typed.
    emit combo->activated(1);
    QVERIFY(h->passwordEdit()->text().isEmpty());

    combo->setEditText(QStringLiteral("张三"));
    h->passwordEdit()->setText(QStringLiteral("pw"));
    // Return in the combo's line edit logs in, just as the login button does.
    QTest::keyPress(combo->lineEdit(), Qt::Key_Return);
    QVERIFY(h->prompter.calls().empty());
    QVERIFY(h->mainWindow() && h->mainWindow()->isVisible());
    QCOMPARE(h->session.currentAccountName, QStringLiteral("张三"));
}

void LoginWindowTest::closeBoxAndExitButton()
{
    h->showLogin();
    QTest::mouseClick(h->quitButton(), Qt::LeftButton);
    QCOMPARE(h->exitCodes, QList<int>{0});

    // A login under way refuses the close box and records no further exit code.
    h->session.loginInProgress = true;
    QVERIFY(!h->login()->close());
    QCOMPARE(h->exitCodes.size(), 1);

    // A login window shown again starts with no login under way.
    h->showLogin();
    QVERIFY(!h->session.loginInProgress);
    QVERIFY(h->login()->close());
    QCOMPARE(h->exitCodes, (QList<int>{0, 0}));
}

// Creates the application and runs the test functions in order.
QTEST_MAIN(LoginWindowTest)
#include "login_window_test.moc"
