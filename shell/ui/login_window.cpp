#include "shell/ui/login_window.h"

#include "common/engine/table_file.h"
#include "common/store/account_settings.h"
#include "common/ui/pressable_label.h"
#include "common/ui/window_fade.h"
#include "shell/core/account_listing.h"
#include "shell/core/account_open_check.h"
#include "shell/core/account_names.h"
#include "shell/core/account_setup.h"
#include "shell/core/file_swap.h"
#include "shell/core/lock_rules.h"
#include "shell/core/login_wait.h"
#include "shell/core/session_folders.h"
#include "shell/ui/main_window.h"
#include "shell/ui/screen_fit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <future>
#include <system_error>

namespace {

const QString Notice = QStringLiteral("提示");

// What the login says of a settings file that is no settings file; empty for a usable one.
QString unusableSettingsNotice(IniFile::Condition condition)
{
    const QString consequence = QStringLiteral("不是程序的设置文件，程序将使用默认设置，设置的改动也不会保存！（请删除帐号文件夹中的程序配置.ini）");
    switch (condition) {
    case IniFile::Condition::Oversized:
        return QStringLiteral("程序配置.ini过大，") + consequence;
    case IniFile::Condition::NotAFile:
        return QStringLiteral("程序配置.ini不是普通文件，") + consequence;
    case IniFile::Condition::Usable:
    case IniFile::Condition::Missing:
    case IniFile::Condition::Unreadable:
        break;
    }
    return QString();
}

} // namespace

LoginWindow::LoginWindow(ShellServices &services, MainWindowFactory createMainWindow, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
    , m_createMainWindow(std::move(createMainWindow))
{
    setWindowTitle(QStringLiteral("Zelquor进销存 4.9"));
    buildControls();
    setFixedSize(382, 278);
}

void LoginWindow::buildControls()
{
    m_tab = new QTabWidget(this);
    m_tab->setObjectName(QStringLiteral("_启动窗口_登录选择夹"));
    m_tab->setGeometry(6, 6, 370, 266);
    auto *page = new QWidget;
    m_tab->addTab(page, QStringLiteral("用户登录"));

    m_titleLabel = new QLabel(QStringLiteral("进销存管理系统"), page);
    m_titleLabel->setObjectName(QStringLiteral("_启动窗口_登录选择夹_软件标题"));
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSize(18);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setGeometry(0, 12, 362, 40);

    auto *accountLabel = new QLabel(QStringLiteral("帐号:"), page);
    accountLabel->setGeometry(56, 72, 40, 26);
    m_accountCombo = new QComboBox(page);
    m_accountCombo->setObjectName(QStringLiteral("_启动窗口_登录选择夹_组合框_帐号"));
    m_accountCombo->setEditable(true);
    m_accountCombo->setInsertPolicy(QComboBox::NoInsert);
    m_accountCombo->setGeometry(100, 72, 180, 26);

    m_createAccountLabel = new PressableLabel(QStringLiteral("创建账户"), page);
    m_createAccountLabel->setObjectName(QStringLiteral("标签_创建账户"));
    m_createAccountLabel->setGeometry(288, 72, 60, 26);
    m_createAccountLabel->setStyleSheet(QStringLiteral("color: #2f76d2; text-decoration: underline;"));

    auto *passwordLabel = new QLabel(QStringLiteral("密码:"), page);
    passwordLabel->setGeometry(56, 110, 40, 26);
    m_passwordEdit = new QLineEdit(page);
    m_passwordEdit->setObjectName(QStringLiteral("_启动窗口_登录选择夹_编辑框_密码"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setGeometry(100, 110, 180, 26);

    m_loginButton = new QPushButton(QStringLiteral("登录"), page);
    m_loginButton->setObjectName(QStringLiteral("_启动窗口_登录选择夹_按钮_登录"));
    m_loginButton->setGeometry(100, 154, 84, 30);
    m_quitButton = new QPushButton(QStringLiteral("退出程序"), page);
    m_quitButton->setObjectName(QStringLiteral("_启动窗口_登录选择夹_按钮_退出程序"));
    m_quitButton->setGeometry(196, 154, 84, 30);

    m_progressLabel = new QLabel(QStringLiteral("正在登录，请稍候..."), page);
    m_progressLabel->setObjectName(QStringLiteral("_启动窗口_登录选择夹_登录说明"));
    m_progressLabel->setGeometry(0, 196, 362, 24);
    m_progressLabel->setAlignment(Qt::AlignCenter);
    m_progressLabel->hide();

    connect(m_loginButton, &QPushButton::clicked, this, &LoginWindow::logIn);
    connect(m_quitButton, &QPushButton::clicked, this, &LoginWindow::quitProgram);
    connect(m_createAccountLabel, &PressableLabel::pressed, this, &LoginWindow::startCreateAccount);
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, &LoginWindow::logIn);
    // The user's choice from the list; typing a name or pressing Enter is no choice.
    connect(m_accountCombo, &QComboBox::activated, this, &LoginWindow::clearPasswordOnAccountChange);
    // Enter in the combo logs in; the combo itself must not see it (it would pick a list item).
    m_accountCombo->lineEdit()->installEventFilter(this);
}

void LoginWindow::prepareLoginWindow()
{
    // A window shown again (after an account was deleted) starts with no login under way.
    m_services.session.loginInProgress = false;
    m_accountCombo->addItems(listAccountNames(m_services.paths.dataRoot()));
    m_accountCombo->setCurrentIndex(-1);
    m_accountCombo->setEditText(QString());
    show();
    m_accountCombo->setFocus();
}

bool LoginWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_accountCombo->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            logIn();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LoginWindow::clearPasswordOnAccountChange()
{
    m_passwordEdit->clear();
    m_passwordEdit->setFocus();
}

void LoginWindow::closeEvent(QCloseEvent *event)
{
    if (m_services.session.loginInProgress) {
        event->ignore();
        return;
    }
    event->accept();
    m_services.exitProgram(0);
}

void LoginWindow::quitProgram()
{
    m_services.exitProgram(0);
}

void LoginWindow::reportProgramError()
{
    m_services.prompter.message(Notice, QStringLiteral("程序出现错误！"));
    m_services.exitProgram(0);
}

void LoginWindow::startCreateAccount()
{
    const QString name = m_accountCombo->currentText();
    switch (checkNewAccountName(m_services.paths, name)) {
    case NewAccountNameCheck::NotAName:
        m_services.prompter.message(Notice, QStringLiteral("请在帐号输入框中输入您需要创建的帐号！"));
        return;
    case NewAccountNameCheck::Reserved:
        m_services.prompter.message(Notice, QStringLiteral("这个名称是程序自用的文件夹，不能作为帐号！"));
        return;
    case NewAccountNameCheck::AlreadyExists:
        m_services.prompter.message(Notice, QStringLiteral("已经存在这个帐号！"));
        return;
    case NewAccountNameCheck::Accepted:
        break;
    }
    if (askAccountPassword(*m_services.paths.accountFolder(name)) != PasswordOutcome::TablesCreated)
        return;
    // Said aloud, and the next typing goes to the password box: a password typed after a silent
    // creation would land in the account box in clear text.
    m_services.prompter.message(Notice, QStringLiteral("帐号创建成功！请输入密码登录。"));
    m_passwordEdit->clear();
    m_passwordEdit->setFocus();
}

LoginWindow::PasswordOutcome LoginWindow::askAccountPassword(const QString &accountFolder)
{
    const QString title = QStringLiteral("请输入");
    for (;;) {
        const auto first = m_services.prompter.maskedInput(title, QStringLiteral("请输入密码"));
        if (!first)
            return PasswordOutcome::Cancelled;
        const auto second = m_services.prompter.maskedInput(title, QStringLiteral("请重新输入密码"));
        if (!second)
            return PasswordOutcome::Cancelled;
        if (*first != *second) {
            m_services.prompter.message(Notice, QStringLiteral("两次输入不一致！"));
            continue;
        }
        if (first->isEmpty()) {
            m_services.prompter.message(Notice, QStringLiteral("不能为空密码！"));
            continue;
        }
        return initializeAccount(accountFolder, *first) ? PasswordOutcome::TablesCreated
                                                        : PasswordOutcome::ProgramEnding;
    }
}

bool LoginWindow::initializeAccount(const QString &accountFolder, const QString &password)
{
    m_services.session.currentAccountFolder = accountFolder;
    const AccountSetupResult result =
        ::initializeAccount(m_services.paths, accountFolder, password, m_services.kdfCost);
    if (!result.ok) {
        reportProgramError();
        return false;
    }
    if (!result.settingsWritten)
        m_services.prompter.message(Notice, QStringLiteral("设置失败！无法写入程序配置.ini，帐号的初始设置未保存。"));
    return true;
}

bool LoginWindow::checkAccountTables(const QString &accountFolder)
{
    ensureAccountFolders(m_services.paths, accountFolder);
    switch (repairNoticeFor(missingTables(accountFolder).size())) {
    case RepairNotice::None:
        return true;
    case RepairNotice::TablesDamaged:
        m_services.prompter.message(
            Notice, QStringLiteral("程序数据库结构有所破坏，请输入密码！（如果和原先密码输入有差异，则可能导致数据库不能完全打开！）"));
        break;
    case RepairNotice::AllTablesMissing:
        m_services.prompter.message(Notice, QStringLiteral("请输入您的密码！"));
        break;
    }
    // A cancelled repair leaves the tables missing, and the open that follows fails.
    return askAccountPassword(accountFolder) != PasswordOutcome::ProgramEnding;
}

void LoginWindow::endFailedLogin()
{
    m_progressLabel->hide();
    m_loginButton->setEnabled(true);
    m_quitButton->setEnabled(true);
    m_services.session.loginInProgress = false;
    m_loggingIn = false;
}

void LoginWindow::logIn()
{
    if (m_loggingIn)
        return;
    const QString name = m_accountCombo->currentText();
    const auto folder = existingAccountFolder(m_services.paths, name);
    if (!folder) {
        m_services.prompter.message(Notice, QStringLiteral("请先注册这个账户！"));
        return;
    }
    // One ledger per account: a second one would lose the first one's appends, and the other way
    // round. Taken before the repair, which writes tables too.
    AccountLock::Result locked = AccountLock::acquire(*folder);
    if (!locked.lock) {
        m_services.prompter.message(Notice, accountLockRefusal(locked));
        return;
    }
    // A restore, password change or split cut short by a crash is settled before anything reads
    // or writes the folder. One that cannot be settled leaves old and new tables side by side:
    // a session on them would lose its entries when a later recovery puts the old ones back, so
    // nothing goes on, and the lock goes with this call.
    if (const SwapRecovery recovery = recoverFileSwap(*folder); !recovery) {
        m_services.prompter.message(Notice, unsettledSwapMessage(recovery, RetryStep::LogIn));
        return;
    }
    // What a settings write killed midway left beside the file; the lock makes this the only writer.
    removeLeftoverReplacements(Paths::settingsPath(*folder));
    m_services.session.currentAccountFolder = *folder;

    m_loggingIn = true;
    m_progressLabel->setText(QStringLiteral("正在登录，请稍候..."));
    m_progressLabel->show();
    m_services.session.loginInProgress = true;
    m_loginButton->setEnabled(false);
    m_quitButton->setEnabled(false);

    QPointer<LoginWindow> self(this);
    if (!checkAccountTables(*folder) || !self)
        return;

    // The six tables' key derivations take other threads while this one builds the main window,
    // hidden and without tables; it gets them once the password has opened them all.
    // The sales list starts reading as soon as its table has opened (the main window's first
    // load takes the rows).
    const QString password = m_passwordEdit->text();
    const EarlyTableWork early = m_services.loginEarlyWork ? m_services.loginEarlyWork(*folder) : EarlyTableWork{};
    const auto openTables = [accountFolder = *folder, password, early] {
        return Account::open(accountFolder, password, RecordTable::Access::ReadWrite, AllTables, early);
    };
    std::future<Account::OpenResult> opening;
    try {
        opening = std::async(std::launch::async, openTables);
    } catch (const std::system_error &) {
        // No thread to be had: the tables open here, after the window.
    }
    QPointer<MainWindow> mainWindow = m_createMainWindow(nullptr);
    auto opened = opening.valid() ? opening.get() : openTables();
    m_passwordEdit->clear();
    if (const OpenVerdict verdict = judgeAccountOpen(opened); verdict.fault != OpenFault::None) {
        // A refused password is the user's to retype; a damaged or unreadable table is named, so
        // that nobody retypes a right password over and over.
        opened.account.reset();
        delete mainWindow;
        QString why = QStringLiteral("密码输入错误！");
        if (verdict.fault == OpenFault::Damaged)
            why = damagedTableMessage(verdict.table);
        else if (verdict.fault == OpenFault::Unreadable)
            why = unreadableTableMessage(verdict.table);
        m_services.prompter.message(Notice, why);
        endFailedLogin();
        return;
    }
    // The protected tables have just accepted the password; tables a crash or a restore left in
    // the clear get it too, so that no record of a protected account is stored unencrypted.
    if (protectClearTables(*opened.account, password, m_services.kdfCost).error != TableError::None)
        m_services.prompter.message(Notice, QStringLiteral("数据表加密失败！部分数据表仍未设置密码，请检查磁盘空间后重新登录。"));
    opened.account->holdLock(std::move(locked.lock));
    // Such a file is never read: the account runs on the default settings and keeps none.
    if (const QString notice = unusableSettingsNotice(AccountSettings(*folder).fileCondition()); !notice.isEmpty())
        m_services.prompter.message(Notice, notice);

    setEnabled(false);
    const int salesRecords = opened.account->table(TableId::SalesDetail).count();
    if (!mainWindow)
        mainWindow = m_createMainWindow(nullptr);
    mainWindow->setAccount(std::move(opened.account));
    mainWindow->prepareMainWindow();
    waitForFirstLoad(mainWindow, salesRecords);
    // Both windows live through the wait unless the program is being torn down.
    if (!self || !mainWindow)
        return;
    handOver(mainWindow, name, *folder);
}

void LoginWindow::waitForFirstLoad(MainWindow *mainWindow, int salesRecordCount)
{
    m_progressLabel->setText(QStringLiteral("验证密码,请稍候..."));
    if (!mainWindow->hasCompletedFirstSalesLoad()) {
        const UiTiming &timing = m_services.timing;
        const int limitMs = (timing.fixedWaits ? firstLoadWaitMs(salesRecordCount) : 0) + timing.firstLoadGraceMs;
        // The event loop keeps running, so the first load's deliveries reach the main window.
        QEventLoop loop;
        connect(mainWindow, &MainWindow::firstSalesLoadFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    m_progressLabel->setText(QStringLiteral("             登录成功！"));
}

void LoginWindow::handOver(MainWindow *mainWindow, const QString &accountName, const QString &accountFolder)
{
    const UiTiming &timing = m_services.timing;
    if (timing.loginFadeOutStepUs > 0)
        setWindowOpacity(1.0);
    QCoreApplication::processEvents();
    fadeWindowOut(this, timing.loginFadeOutStepUs);

    m_services.session.currentAccountName = accountName;
    mainWindow->showAccountName(accountName);

    hide();
    QCoreApplication::processEvents();
    m_passwordEdit->clear();
    deleteLater();

    cleanTempFolder(m_services.paths, accountFolder);

    if (timing.mainWindowFadeInStepUs > 0)
        mainWindow->setWindowOpacity(1.0 / 255.0);
    // Centred 40 px above the middle, but never beyond the screen's edges or under a task bar.
    fitWindowOnScreen(mainWindow, {mainWindow->size(), mainWindow->height(), 40});
    QCoreApplication::processEvents();
    mainWindow->show();
    fadeWindowIn(mainWindow, timing.mainWindowFadeInStepUs);
    // The login window had the keyboard: hand it to the main window, so that F3 and F4 work
    // without a click first.
    mainWindow->raise();
    mainWindow->activateWindow();

    ensureAutoBackupFolder(m_services.paths, accountName);
    emit loggedIn(mainWindow);
}
