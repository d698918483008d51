/*
 * Checks how the main window with the ledgers and the shell's features behaves in three states:
 * locked and unlocked from the keyboard, after restoring a backup archive, and while exiting with
 * the automatic backup on. `init` builds a fresh `ShellStatesFixture` for every test function and
 * data row, so no state carries over between them. Each test drives the window through toolbar
 * indices and widget object names. It checks the outcome through the prompter's transcript, the
 * pressed toolbar buttons and the session. Program exit goes through `services.exitProgram`, which
 * the fixture replaces, so no exit path ends the test process.
 */
#include "shell/core/account_backup.h"
#include "shell/ui/backup_panels.h"
#include "shell/ui/lock_screen.h"
#include "shell/ui/shell_features.h"
#include "tests/ledgers/ui/ledger_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBar>

namespace {

// The main window with the ledgers and the shell's features over an account 张三, shown and
// active as the user has it.
struct ShellStatesFixture : LedgerWindowFixture {
    // Codes handed to `exitProgram`, collected instead of ending the process.
    QList<int> exitCodes;

    // The account name and the exit hook are set before `create`, so the installed features see
    // them. Returns false when `create` fails; otherwise the window is prepared, then settled and
    // shown active.
    bool openShown()
    {
        session.currentAccountName = QStringLiteral("张三");
        services.exitProgram = [this](int code) { exitCodes << code; };
        const bool made = create({[this](MainWindow &w, MainWindowHooks &h) {
            ledgers = installLedgers(w, h);
            installShellFeatures(w, h);
        }});
        if (!made)
            return false;
        window->prepareMainWindow();
        return settle() && showActive();
    }

    // Triggers the action itself, so the page switch and checked state follow as they would on a
    // click.
    void toolbar(int index) { window->toolbarButton(index)->trigger(); }
    // Scans toolbar indices 0 to 11, so every one of them must have a button. For example, right
    // after `toolbar(5)` this gives {5}.
    QList<int> pressedButtons() const
    {
        QList<int> pressed;
        for (int i = 0; i < 12; ++i) {
            if (window->toolbarButton(i)->isChecked())
                pressed << i;
        }
        return pressed;
    }
    // The first `LockScreen` child, or null; the tests use it without a check.
    LockScreen *lock() const { return window->findChild<LockScreen *>(); }
    QLineEdit *unlockEdit() const { return find<QLineEdit>(QStringLiteral("编辑框_密码")); }
};

// Types `text` into whatever has the keyboard focus now, a key per character (Chinese too, as an
// input method hands it over).
void typeIntoFocus(const QString &text)
{
    // `Key_unknown` plus a text delivers each character as typed text rather than as a key code.
    // The focus widget is looked up again for every character.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// An archive of an account whose tables are protected by `password`.
QString archiveOf(const QString &folder, const QString &password)
{
    // The temporary folder is removed on return, so only the archive written into `folder`
    // outlives this call.
    QTemporaryDir source;
    const QString account = source.path() + QStringLiteral("/李四/");
    QDir().mkpath(account);
    // An empty string means failure; callers check `isEmpty()`.
    if (createMissingTables(account, password, KdfCost::minimal()).error != TableError::None)
        return QString();
    const QString archive = folder + QStringLiteral("/李四.zip");
    return compressFolder(account, archive) == ZipResult::Success ? archive : QString();
}

// What the user saw of the automatic backup's window, noted when it appeared and went.
struct BackupWindowWatch : QObject {
    QString archive;
    QStringList seen;

    // Reacts only to windows named 窗口_自动备份. On Show it notes the caption and on Hide the progress
    // value (-1 when the bar is missing), each with whether the archive existed at that moment. It
    // always returns false, so every event still reaches its target.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !widget->isWindow() || widget->objectName() != QStringLiteral("窗口_自动备份"))
            return false;
        const QString state = QFileInfo::exists(archive) ? QStringLiteral("archive written") : QStringLiteral("no archive");
        if (event->type() == QEvent::Show) {
            const auto *caption = widget->findChild<QLabel *>(QStringLiteral("标签_自动备份_提示"));
            seen << QStringLiteral("shown, %1, %2").arg(caption ? caption->text() : QString(), state);
        } else if (event->type() == QEvent::Hide) {
            const auto *bar = widget->findChild<QProgressBar *>(QStringLiteral("进度条_自动备份_进度"));
            seen << QStringLiteral("gone at %1%, %2").arg(bar ? bar->value() : -1).arg(state);
        }
        return false;
    }
};

} // namespace

class ShellWindowStatesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs again before every data row, so each row starts with a newly opened window.
    void init()
    {
        f = std::make_unique<ShellStatesFixture>();
        QVERIFY(f->openShown());
    }
    void cleanup() { f.reset(); }

    void lockedWindowTakesTypedPasswordAndEnter_data();
    void lockedWindowTakesTypedPasswordAndEnter();
    void lockedWindowThatStaysInSightTakesTheKeyboard();
    void restoreLeavesOnlyThePurchaseButtonPressed_data();
    void restoreLeavesOnlyThePurchaseButtonPressed();
    void exitShowsTheBackupUntilTheArchiveIsWritten_data();
    void exitShowsTheBackupUntilTheArchiveIsWritten();

private:
    std::unique_ptr<ShellStatesFixture> f;
};

void ShellWindowStatesTest::lockedWindowTakesTypedPasswordAndEnter_data()
{
    QTest::addColumn<bool>("byToolbar");
    QTest::newRow("toolbar 锁定程序") << true;
    QTest::newRow("settings page 锁定程序") << false;
}

void ShellWindowStatesTest::lockedWindowTakesTypedPasswordAndEnter()
{
    QFETCH(bool, byToolbar);
    // Opens page 5 first: it holds the settings lock button, and it is the page expected back
    // after the unlock.
    f->toolbar(5);
    // The pointer rests on the button that locks.
    QWidget *lockButton = byToolbar ? f->window->toolbar()->widgetForAction(f->window->toolbarButton(8))
                                    : f->find<QPushButton>(QStringLiteral("按钮程序设置_锁定程序"));
    // The pointer is left on the lock button, so the end of the test can check that the button no
    // longer counts as hovered.
    QTest::mouseMove(lockButton);
    QVERIFY(lockButton->underMouse());
    if (byToolbar)
        f->toolbar(8);
    else
        QTest::mouseClick(lockButton, Qt::LeftButton);
    QVERIFY(f->lock()->isLocked());

    // The user comes back from another window to the locked one and types at once.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    // `showNormal` brings the window back in case locking minimised it.
    f->window->showNormal();
    f->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
    QTest::mouseMove(f->unlockEdit());
    QCOMPARE(QApplication::focusWidget(), f->unlockEdit());
    typeIntoFocus(QStringLiteral("wrong"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // A wrong password gives exactly one prompt, clears the edit and keeps the focus on it.
    QCOMPARE(f->prompter.transcript(), QStringList{QStringLiteral("提示|密码错误")});
    QVERIFY(f->lock()->isLocked());
    QVERIFY(f->unlockEdit()->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), f->unlockEdit());

    // A click on 进入系统 takes the focus to the button; a refusal gives it back to the edit.
    f->unlockEdit()->setText(QStringLiteral("wrong again"));
    QTest::mouseClick(f->find<QPushButton>(QStringLiteral("按钮_锁定程序_进入系统")), Qt::LeftButton);
    QVERIFY(f->lock()->isLocked());
    QVERIFY(f->unlockEdit()->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), f->unlockEdit());

    typeIntoFocus(LedgerTestAccount::password());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!f->lock()->isLocked());
    QVERIFY(f->window->account());
    QCOMPARE(f->window->mainTab()->currentIndex(), 5);
    // One pressed button: the page shown. The locking button, which the pointer left long ago,
    // does not look hovered either.
    QCOMPARE(f->pressedButtons(), QList<int>{5});
    QVERIFY(!lockButton->underMouse());
    // Two calls: the two refusals. The successful unlock prompts nothing.
    QCOMPARE(f->prompter.calls().size(), std::size_t(2));
}

void ShellWindowStatesTest::lockedWindowThatStaysInSightTakesTheKeyboard()
{
    // Without a tray the locked window is minimised; a desktop without a window manager leaves it
    // in sight instead (so does the test platform), and then it must take the keys by itself.
    QVERIFY(!f->lock()->trayIcon());
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    f->lock()->lockProgram();
    // `QTRY` is needed because the activation arrives asynchronously after `lockProgram`.
    QTRY_VERIFY(f->window->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), f->unlockEdit());
    typeIntoFocus(LedgerTestAccount::password());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!f->lock()->isLocked());
}

void ShellWindowStatesTest::restoreLeavesOnlyThePurchaseButtonPressed_data()
{
    QTest::addColumn<QString>("choice");
    QTest::newRow("解压后查看") << QStringLiteral("单选框_读取信息_不使用");
    QTest::newRow("full restore") << QStringLiteral("单选框_读取信息_使用");
}

void ShellWindowStatesTest::restoreLeavesOnlyThePurchaseButtonPressed()
{
    QFETCH(QString, choice);
    QTemporaryDir dir;
    // The same password is entered in the restore panel below; an empty result means the archive
    // could not be made.
    const QString archive = archiveOf(dir.path(), QStringLiteral("李四密码"));
    QVERIFY(!archive.isEmpty());

    f->toolbar(5);
    QCOMPARE(f->pressedButtons(), QList<int>{5});
    f->find<QLineEdit>(QStringLiteral("编辑框_读取信息_压缩包地址"))->setText(archive);
    f->find<QRadioButton>(choice)->setChecked(true);
    f->find<QLineEdit>(QStringLiteral("编辑框_读取信息_密码"))->setText(QStringLiteral("李四密码"));
    // The spy is made before the click so the signal cannot be missed; the wait allows up to 10 s.
    QSignalSpy finished(f->window->findChild<BackupPanels *>(), &BackupPanels::restoreFinished);
    QTest::mouseClick(f->find<QPushButton>(QStringLiteral("按钮_读取信息_确定")), Qt::LeftButton);
    QVERIFY(finished.wait(10000));
    QVERIFY(f->settle());

    // Both restore choices must end the same way: one success prompt, page 0 shown, only its
    // button pressed, and 0 stored as the last toolbar button.
    QCOMPARE(f->prompter.transcript(), QStringList{QStringLiteral("提示|操作成功！")});
    QCOMPARE(f->window->mainTab()->currentIndex(), 0);
    QCOMPARE(f->pressedButtons(), QList<int>{0});
    QCOMPARE(f->session.lastToolbarButton, 0);
}

void ShellWindowStatesTest::exitShowsTheBackupUntilTheArchiveIsWritten_data()
{
    QTest::addColumn<bool>("byToolbar");
    QTest::newRow("toolbar 退出程序") << true;
    QTest::newRow("window close box") << false;
}

void ShellWindowStatesTest::exitShowsTheBackupUntilTheArchiveIsWritten()
{
    QFETCH(bool, byToolbar);
    // Something to compress: a few MB that do not shrink.
    {
        QFile bulk(f->data.folder() + QStringLiteral("附件.bin"));
        QVERIFY(bulk.open(QIODevice::WriteOnly));
        QByteArray block(1 << 20, '\0');
        quint32 seed = 7;
        for (int i = 0; i < 4; ++i) {
            for (char &c : block) {
                seed = seed * 1664525u + 1013904223u;
                c = char(seed >> 24);
            }
            bulk.write(block);
        }
    }
    // Automatic backup is expected to be on by default.
    QVERIFY(f->find<QRadioButton>(QStringLiteral("单选框_打开自动备份"))->isChecked());
    // The archive expected for 张三 today; a missing path fails the test.
    const auto archive = autoBackupArchivePath(f->services.paths, QStringLiteral("张三"), QDate::currentDate());
    QVERIFY(archive);

    BackupWindowWatch watch;
    watch.archive = *archive;
    // Installed on the whole application so it sees the backup window that appears during exit.
    qApp->installEventFilter(&watch);
    QStringList atExit;
    f->services.exitProgram = [&](int code) {
        atExit << QStringLiteral("exit %1, main window %2, %3")
                      .arg(code)
                      .arg(f->window->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                           QFileInfo::exists(*archive) ? QStringLiteral("archive written") : QStringLiteral("no archive"));
    };
    // Both ways of leaving must give the same sequence.
    if (byToolbar)
        f->toolbar(11);
    else
        f->window->close();
    // Removed before `watch` goes out of scope.
    qApp->removeEventFilter(&watch);

    // The backup window shows its caption before any archive exists and goes at 100% once the
    // archive is written. Only then is the exit called with code 0, after the main window is
    // hidden, and with no prompts along the way.
    QCOMPARE(watch.seen, (QStringList{QStringLiteral("shown, 正在备份数据，请稍候..., no archive"),
                                      QStringLiteral("gone at 100%, archive written")}));
    QCOMPARE(atExit, QStringList{QStringLiteral("exit 0, main window hidden, archive written")});
    QVERIFY(f->prompter.calls().empty());
}

QTEST_MAIN(ShellWindowStatesTest)
#include "shell_window_states_test.moc"
