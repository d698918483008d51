#include "shell/ui/lock_screen.h"

#include "common/ui/window_fade.h"
#include "common/store/account_lock.h"
#include "shell/core/lock_rules.h"
#include "shell/core/main_pages.h"
#include "shell/core/toolbar_actions.h"
#include "shell/ui/main_status_bar.h"
#include "shell/ui/main_window.h"
#include "shell/ui/screen_fit.h"
#include "shell/ui/toolbar_icons.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QWindowStateChangeEvent>

namespace {

constexpr int LockedWidth = 400;
constexpr int LockedHeight = 300;
constexpr int UnlockedWidth = 1360;
constexpr int UnlockedHeight = 768;
// The unlocked window is centred as if it were 760 high, a little above the true centre.
constexpr int UnlockedCentringHeight = 760;

} // namespace

LockScreen::LockScreen(MainWindow &window, MainWindowHooks &hooks)
    : QObject(&window)
    , m_window(window)
{
    buildUnlockPanel();
    buildLockButton();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(toolbarIcon(int(ToolbarButton::LockProgram)), this);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                restoreFromTray();
        });
    }
    m_window.installEventFilter(this);
    hooks.lockProgram = [this] { lockProgram(); };
}

void LockScreen::buildUnlockPanel()
{
    QWidget *page = m_window.page(MainPage::Unlock);
    m_panel = new QFrame(page);
    m_panel->setObjectName(QStringLiteral("外形框_解锁程序"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setGeometry(0, 0, 360, 176);

    auto *notice = new QLabel(QStringLiteral("已经被锁定，请输入密码解锁"), m_panel);
    notice->setObjectName(QStringLiteral("标签5"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setGeometry(20, 22, 320, 24);

    m_passwordEdit = new QLineEdit(m_panel);
    m_passwordEdit->setObjectName(QStringLiteral("编辑框_密码"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setGeometry(60, 64, 240, 28);
    connect(m_passwordEdit, &QLineEdit::returnPressed, this, [this] { unlockProgram(); });

    auto *enter = new QPushButton(QStringLiteral("进入系统"), m_panel);
    enter->setObjectName(QStringLiteral("按钮_锁定程序_进入系统"));
    enter->setGeometry(60, 116, 110, 32);
    connect(enter, &QPushButton::clicked, this, [this] { unlockProgram(); });

    auto *minimise = new QPushButton(QStringLiteral("最小化"), m_panel);
    minimise->setObjectName(QStringLiteral("按钮_程序最小化"));
    minimise->setGeometry(190, 116, 110, 32);
    connect(minimise, &QPushButton::clicked, this, [this] { hideLockedProgramToTray(); });
}

void LockScreen::buildLockButton()
{
    auto *group = new QGroupBox(QStringLiteral("锁定程序"), m_window.page(MainPage::Settings));
    group->setObjectName(QStringLiteral("分组框_程序设置_锁定程序"));
    group->setGeometry(336, 384, 320, 268);

    auto *explanation = new QLabel(QStringLiteral("锁定程序用于关闭后快速恢复工作\r\n\r\n状态，避免在数据量大的时候出现\r\n\r\n"
                                                  "登录缓慢的现象。锁定程序后数据\r\n\r\n库完全断开连接，保证了数据使用\r\n\r\n"
                                                  "安全。\r\n\r\n"),
                                   group);
    explanation->setObjectName(QStringLiteral("标签_锁定程序说明"));
    explanation->setGeometry(16, 22, 290, 206);
    explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *lock = new QPushButton(QStringLiteral("锁定程序"), group);
    lock->setObjectName(QStringLiteral("按钮程序设置_锁定程序"));
    lock->setGeometry(100, 230, 120, 30);
    connect(lock, &QPushButton::clicked, this, [this] {
        if (!m_window.busyLock().isBusy())
            lockProgram();
    });
}

void LockScreen::showTrayIcon()
{
    if (!m_tray)
        return;
    m_tray->setToolTip(trayToolTip(m_window.statusBar()->partText(MainStatusBar::AccountPart),
                                   m_window.services().maker.telephone));
    m_tray->show();
}

void LockScreen::hideTrayIcon()
{
    if (m_tray)
        m_tray->hide();
}

void LockScreen::putAway()
{
    // Without a tray there would be no way back to a hidden window.
    if (m_tray)
        m_window.hide();
    else
        m_window.showMinimized();
}

void LockScreen::centreWindow(int width, int height, int centringHeight)
{
    fitWindowOnScreen(&m_window, {QSize(width, height), centringHeight, 0});
}

void LockScreen::showFrameBars(bool shown)
{
    m_window.toolbar()->setVisible(shown);
    m_window.statusBar()->setVisible(shown);
    m_window.progressBar()->setVisible(shown);
}

void LockScreen::lockProgram()
{
    const int step = m_window.services().timing.lockFadeStepUs;
    fadeWindowOut(&m_window, step);
    m_window.hide();
    m_locked = true;
    centreWindow(LockedWidth, LockedHeight, LockedHeight);
    m_window.toolbar()->setEnabled(false);
    m_window.mainTab()->setCurrentIndex(pageIndex(MainPage::Unlock));
    m_window.toolbarButton(int(ToolbarButton::ProgramSettings))->setChecked(false);
    showFrameBars(false);
    showTrayIcon();
    m_window.setWindowOpacity(1.0);
    m_window.closeAllTables();
    if (!m_tray)
        m_window.showMinimized();
}

void LockScreen::restoreFromTray()
{
    hideTrayIcon();
    m_passwordEdit->clear();
    const int step = m_window.services().timing.lockFadeStepUs;
    if (step > 0)
        m_window.setWindowOpacity(0.0);
    m_window.showNormal();
    fadeWindowIn(&m_window, step);
    m_window.setWindowOpacity(1.0);
    m_window.activateWindow();
    m_passwordEdit->setFocus();
}

void LockScreen::hideLockedProgramToTray()
{
    showTrayIcon();
    fadeWindowOut(&m_window, m_window.services().timing.lockFadeStepUs);
    putAway();
    // A minimised window keeps its place on the task bar at full opacity.
    if (!m_tray)
        m_window.setWindowOpacity(1.0);
}

bool LockScreen::unlockProgram()
{
    ShellServices &services = m_window.services();
    // Locking gave the account up; another ledger may have taken it meanwhile.
    AccountLock::Result locked = AccountLock::acquire(services.session.currentAccountFolder);
    if (!locked.lock) {
        services.prompter.message(QStringLiteral("提示"), accountLockRefusal(locked));
        return false;
    }
    auto opened = Account::open(services.session.currentAccountFolder, m_passwordEdit->text(),
                                RecordTable::Access::ReadWrite, ReopenOrder);
    switch (unlockOutcome(opened)) {
    case UnlockOutcome::WrongPassword:
        services.prompter.message(QStringLiteral("提示"), QStringLiteral("密码错误"));
        return false;
    case UnlockOutcome::PasswordsDisagree:
        // Account::open has closed again whatever it opened.
        services.prompter.message(QStringLiteral("提示"), QStringLiteral("程序出现严重错误！数据库密码不一致！"));
        return false;
    case UnlockOutcome::TableDamaged:
    case UnlockOutcome::TableUnreadable:
        // The tables that opened close again with `opened`.
        services.prompter.message(QStringLiteral("提示"), unlockRefusalMessage(opened));
        return false;
    case UnlockOutcome::Unlocked:
        break;
    }

    const int step = services.timing.lockFadeStepUs;
    fadeWindowOut(&m_window, step);
    m_window.hide();
    opened.account->holdLock(std::move(locked.lock));
    m_window.setAccount(std::move(opened.account));
    m_locked = false;
    centreWindow(UnlockedWidth, UnlockedHeight, UnlockedCentringHeight);
    m_window.handleToolbarButton(services.session.lastToolbarButton);
    m_passwordEdit->clear();
    showFrameBars(true);
    m_window.toolbar()->setEnabled(true);
    m_window.showNormal();
    fadeWindowIn(&m_window, step);
    return true;
}

bool LockScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Without a tray the task bar brings the locked window back; it is then met as from the tray.
    if (watched == &m_window && event->type() == QEvent::WindowStateChange && m_locked && !m_tray) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !(m_window.windowState() & Qt::WindowMinimized)) {
            m_passwordEdit->clear();
            m_passwordEdit->setFocus();
        }
    }
    return QObject::eventFilter(watched, event);
}

void installLockScreen(MainWindow &window, MainWindowHooks &hooks)
{
    new LockScreen(window, hooks);
}
