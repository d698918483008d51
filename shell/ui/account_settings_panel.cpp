/*
 * Builds the account and backup parts of the main window's settings page and answers their
 * controls: password change, account deletion, the auto-backup switch, the backup-size reminder
 * and the backup folder's usage. The password change and the usage count run as background jobs
 * through the window's job runner, and each completion checks through a QPointer that the panel
 * still exists before touching it. The password change and account deletion do nothing while the
 * window's busy lock is taken, and the password change keeps that lock taken until its job has
 * finished. The reminder text is checked and saved both from its link and when its edit loses
 * focus, with one flag keeping the two from running into each other.
 */
#include "shell/ui/account_settings_panel.h"

#include "common/store/account_settings.h"
#include "common/ui/pressable_label.h"
#include "shell/core/account_deletion.h"
#include "shell/core/backup_reminder.h"
#include "shell/core/password_change.h"
#include "shell/core/session_folders.h"
#include "shell/ui/main_window.h"
#include "shell/ui/settings_page_frame.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

namespace {

const QString Notice = QStringLiteral("提示");
const QString SaveReminderText = QStringLiteral("确定修改");

} // namespace

// Parented to the window, so the panel lives as long as the window; the controls are built at
// once, and the window's showAutoBackupUsage hook is pointed at this panel.
AccountSettingsPanel::AccountSettingsPanel(MainWindow &window, MainWindowHooks &hooks)
    : QObject(&window)
    , m_window(window)
{
    buildAccountGroup();
    buildBackupControls();
    hooks.showAutoBackupUsage = [this] { showAutoBackupUsage(); };
}

void AccountSettingsPanel::buildAccountGroup()
{
    auto *group = new QGroupBox(QStringLiteral("账户设置"), m_window.page(MainPage::Settings));
    group->setObjectName(QStringLiteral("分组框_程序设置_账户设置"));
    group->setGeometry(8, 316, 320, 240);

    // Each edit masks its input and sits in the same row as its caption, at the given top within
    // the group.
    const auto addEdit = [group](const QString &caption, const QString &name, int top) {
        auto *label = new QLabel(caption, group);
        label->setGeometry(16, top, 110, 26);
        auto *edit = new QLineEdit(group);
        edit->setObjectName(name);
        edit->setEchoMode(QLineEdit::Password);
        edit->setGeometry(128, top, 176, 26);
        return edit;
    };
    m_password1 = addEdit(QStringLiteral("请输入新密码："), QStringLiteral("编辑框_程序设置_密码1"), 30);
    m_password2 = addEdit(QStringLiteral("重新输入密码："), QStringLiteral("编辑框_程序设置_密码2"), 66);

    auto *change = new QPushButton(QStringLiteral("修改密码"), group);
    change->setObjectName(QStringLiteral("按钮_程序设置_修改密码"));
    change->setGeometry(184, 104, 120, 30);
    connect(change, &QPushButton::clicked, this, &AccountSettingsPanel::changeAccountPassword);

    auto *remove = new QPushButton(QStringLiteral("删除账户"), group);
    remove->setObjectName(QStringLiteral("按钮_程序设置_删除账户"));
    remove->setGeometry(184, 184, 120, 30);
    connect(remove, &QPushButton::clicked, this, &AccountSettingsPanel::deleteAccount);
    auto *removeNote = new QLabel(QStringLiteral("删除账户及其全部数据："), group);
    removeNote->setGeometry(16, 184, 166, 30);
}

void AccountSettingsPanel::buildBackupControls()
{
    SettingsPageFrame &frame = m_window.settingsPage();
    QGroupBox *group = frame.backupGroup();
    connect(frame.autoBackupOn(), &QRadioButton::clicked, this, &AccountSettingsPanel::enableAutoBackup);
    connect(frame.autoBackupOff(), &QRadioButton::clicked, this, &AccountSettingsPanel::disableAutoBackup);
    // Watching the reminder edit lets eventFilter save the reminder whenever the edit loses focus.
    frame.reminderEdit()->installEventFilter(this);

    auto *explanation = new QLabel(QStringLiteral("默认在每次退出时自动备份数据。\r\n"), group);
    explanation->setObjectName(QStringLiteral("标签_数据备份说明"));
    explanation->setGeometry(16, 54, 290, 40);

    // A pressable label styled as a link rather than a button; its text is swapped for a
    // confirmation after a successful save.
    m_saveReminderLink = new PressableLabel(SaveReminderText, group);
    m_saveReminderLink->setObjectName(QStringLiteral("标签_数据备份说明4"));
    m_saveReminderLink->setGeometry(200, 128, 104, 22);
    m_saveReminderLink->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_saveReminderLink->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
    connect(m_saveReminderLink, &PressableLabel::pressed, this, &AccountSettingsPanel::saveBackupReminder);

    m_usageLabel = new QLabel(QStringLiteral("当前文件夹共占磁盘：正在计算..."), group);
    m_usageLabel->setObjectName(QStringLiteral("标签_数据备份说明3"));
    m_usageLabel->setGeometry(16, 166, 290, 22);

    auto *open = new QPushButton(QStringLiteral("打开文件夹"), group);
    open->setObjectName(QStringLiteral("按钮程序设置_打开文件夹"));
    open->setGeometry(184, 200, 120, 30);
    connect(open, &QPushButton::clicked, this, &AccountSettingsPanel::openAutoBackupFolder);
}

// Empty when the paths give no auto-backup folder for the current account, which callers treat as
// having no folder.
QString AccountSettingsPanel::autoBackupFolder() const
{
    const ShellServices &services = m_window.services();
    return services.paths.autoBackupFolder(services.session.currentAccountName).value_or(QString());
}

void AccountSettingsPanel::changeAccountPassword()
{
    ShellServices &services = m_window.services();
    // A click while another job holds the busy lock is ignored without a message.
    if (m_window.busyLock().isBusy())
        return;
    const QString password = m_password1->text();
    // An empty password, or two edits that differ, stops here before anything is changed.
    if (password.isEmpty() || password != m_password2->text()) {
        services.prompter.message(Notice, QStringLiteral("输入不正确！"));
        return;
    }
    Account *account = m_window.account();
    if (!account)
        return;

    struct Result {
        PasswordChangeOutcome change;
        std::unique_ptr<Account> reopened;
    };
    // The lock sits in a shared pointer that the completion captures, so it stays taken from here
    // until the completion releases it.
    auto hold = std::make_shared<BusyLock::Holder>(m_window.busyLock().hold());
    const KdfCost cost = services.kdfCost;
    QPointer<AccountSettingsPanel> self(this);
    m_window.jobs().run(
        [account, password, cost](JobContext &) {
            Result result;
            // Runs off the window thread; the account is reopened with the new password only when
            // the change succeeded, so the completion can tell three outcomes apart: unchanged,
            // changed but not openable, and changed and reopened.
            result.change = ::changeAccountPassword(*account, password, cost);
            if (result.change.changed)
                result.reopened = Account::open(account->folder(), password).account;
            return result;
        },
        [self, hold](Result result) {
            if (!self)
                return;
            MainWindow &window = self->m_window;
            Prompter &prompter = window.services().prompter;
            // Released before any message box, so the window is no longer busy while the user
            // reads the result.
            hold->release();
            if (!result.change.changed) {
                prompter.message(QStringLiteral("Zelquor进销存"), QStringLiteral("设置失败！所有数据表仍使用原来的密码。"));
            } else if (!result.reopened) {
                // The files carry the new password but would not open: nothing can go on safely.
                window.closeAllTables();
                prompter.message(Notice, QStringLiteral("打开数据库失败！"));
                window.services().exitProgram(0);
                return;
            } else {
                // The old tables read files that are gone; the reopened ones take their place.
                result.reopened->holdLock(window.account()->takeLock());
                // The lock taken from the old account has just moved to the reopened one, which
                // now replaces it as the window's account.
                window.setAccount(std::move(result.reopened));
                prompter.message(Notice, QStringLiteral("设置成功"));
            }
            // Not reached on the exit path, which returns before this.
            emit self->passwordChangeFinished();
        });
}

void AccountSettingsPanel::deleteAccount()
{
    ShellServices &services = m_window.services();
    if (m_window.busyLock().isBusy())
        return;
    Prompter &prompter = services.prompter;
    // Three confirmations in a row; declining any one of them leaves everything as it is.
    if (!prompter.question(QStringLiteral("警告"), QStringLiteral("删除账户的话，其下的数据也会全部删除，您确定要继续吗？"))
        || !prompter.question(QStringLiteral("警告"), QStringLiteral("您可能会丢失重要信息！您确定要继续吗？（建议先备份数据！）"))
        || !prompter.question(Notice, QStringLiteral("您确定继续的话，那就选择确定按钮！")))
        return;

    // Waiting for running jobs before the tables are closed keeps a job from working on tables or
    // files that are about to be deleted.
    m_window.jobs().waitForIdle();
    m_window.closeAllTables();
    // Whether the folder was deleted or the deletion refused, the window goes back to login
    // afterwards.
    const AccountDeletion deleted = deleteAccountFolder(services.paths, services.session.currentAccountFolder);
    if (deleted == AccountDeletion::Refused)
        prompter.message(Notice, QStringLiteral("账户文件夹不在程序的数据目录中，没有删除！"));
    m_window.returnToLogin();
}

void AccountSettingsPanel::enableAutoBackup()
{
    AccountSettings(m_window.services().session.currentAccountFolder).setAutoBackup(true);
}

void AccountSettingsPanel::disableAutoBackup()
{
    AccountSettings(m_window.services().session.currentAccountFolder).setAutoBackup(false);
}

bool AccountSettingsPanel::checkAndSaveReminder()
{
    // The message box below takes the focus from the edit; that leave must not check again.
    m_checkingReminder = true;
    QLineEdit *edit = m_window.settingsPage().reminderEdit();
    AccountSettings settings(m_window.services().session.currentAccountFolder);
    // A rejected text is replaced in the edit by the text that is saved, so the edit and the
    // stored setting agree; the text to save is stored in either case.
    const ReminderCheck check = checkReminderText(edit->text());
    if (!check.accepted) {
        m_window.services().prompter.message(Notice, QStringLiteral("填入的数字不合理！将恢复到默认 500 MB"));
        edit->setText(check.textToSave);
    }
    settings.setReminderText(check.textToSave);
    m_checkingReminder = false;
    return check.accepted;
}

void AccountSettingsPanel::saveBackupReminder()
{
    // Only an accepted text gets the confirmation; a rejected one has already been reported by a
    // message box.
    if (!checkAndSaveReminder())
        return;
    m_saveReminderLink->setText(QStringLiteral("修改完毕！"));
    QPointer<PressableLabel> link(m_saveReminderLink);
    // The link's text comes back after the configured time; the QPointer skips that if the label
    // is gone, and the timer's context drops it if the panel is gone.
    QTimer::singleShot(m_window.services().timing.confirmationShowMs, this, [link] {
        if (link)
            link->setText(SaveReminderText);
    });
}

void AccountSettingsPanel::saveBackupReminderOnLeave()
{
    // Skipped while checkAndSaveReminder runs, so the focus loss that its own message box causes
    // does not check and prompt a second time.
    if (!m_checkingReminder)
        checkAndSaveReminder();
}

bool AccountSettingsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == m_window.settingsPage().reminderEdit())
        saveBackupReminderOnLeave();
    // The event always goes on to the base filter, so the edit still gets its focus-out.
    return QObject::eventFilter(watched, event);
}

void AccountSettingsPanel::openAutoBackupFolder()
{
    const ShellServices &services = m_window.services();
    // The folder is made first so that there is one to open; nothing opens when its path is empty
    // or no openUrl is set.
    ensureAutoBackupFolder(services.paths, services.session.currentAccountName);
    const QString folder = autoBackupFolder();
    if (!folder.isEmpty() && services.openUrl)
        services.openUrl(QUrl::fromLocalFile(folder));
}

void AccountSettingsPanel::showAutoBackupUsage()
{
    const QString folder = autoBackupFolder();
    QPointer<AccountSettingsPanel> self(this);
    // The folder's size is summed in a background job, and the completion reads the reminder edit
    // once the count is done, not when it was started.
    m_window.jobs().run([folder](JobContext &) { return usageMegabytes(folderFileBytes(folder)); },
                        [self](double usage) {
                            if (!self)
                                return;
                            self->m_usageLabel->setText(usageLabelText(usage));
                            const QString reminder = self->m_window.settingsPage().reminderEdit()->text();
                            // Past the reminder, the user is asked whether to open the folder to
                            // clean it; either answer still lets usageShown be emitted.
                            if (usageExceedsReminder(usage, reminder)
                                && self->m_window.services().prompter.question(
                                    Notice, QStringLiteral("目前自动备份占用空间已经以及大于设定值，是否打开清理？")))
                                self->openAutoBackupFolder();
                            emit self->usageShown();
                        });
}
