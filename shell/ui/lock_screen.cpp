#include "shell/ui/lock_screen.h"

#include "common/ui/window_fade.h"
#include "common/store/account_lock.h"
#include "shell/core/account_open_check.h"
#include "shell/core/file_swap.h"
#include "shell/core/lock_rules.h"
#include "shell/core/main_pages.h"
#include "shell/core/toolbar_actions.h"
#include "shell/ui/main_status_bar.h"
#include "shell/ui/main_window.h"
#include "shell/ui/screen_fit.h"
#include "shell/ui/toolbar_icons.h"

#include <QAction>
#include <QApplication>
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
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace {

constexpr int LockedWidth = 400;
constexpr int LockedHeight = 300;
constexpr int UnlockedWidth = 1360;
constexpr int UnlockedHeight = 768;
// The unlocked window is centred as if it were 760 high, a little above the true centre.
constexpr int UnlockedCentringHeight = 760;

// Clears the hover state of `root` and its children. Hiding a widget under the pointer leaves
// its hover state set (it receives no leave event), so the button that locked the program would
// still look hovered (the toolbar's much like pressed) when it shows again after the unlock. If
// the pointer is really over a button then, the enter event sets it again.
void forgetPointer(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (!widget->underMouse())
            continue;
        widget->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
        widget->update();
    }
}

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
        minimise();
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
    forgetPointer(&m_window);
    m_locked = true;
    centreWindow(LockedWidth, LockedHeight, LockedHeight);
    m_window.toolbar()->setEnabled(false);
    m_window.mainTab()->setCurrentIndex(pageIndex(MainPage::Unlock));
    m_window.toolbarButton(int(ToolbarButton::ProgramSettings))->setChecked(false);
    showFrameBars(false);
    showTrayIcon();
    m_window.setWindowOpacity(1.0);
    m_window.closeAllTables();
    // The password edit takes the keys as soon as the locked window is active again.
    focusPasswordEdit();
    if (!m_tray)
        minimise();
}

void LockScreen::minimise()
{
    if (QWindow *handle = m_window.windowHandle(); handle && !m_watchingExposure) {
        handle->installEventFilter(this);
        m_watchingExposure = true;
    }
    m_window.showMinimized();
}

void LockScreen::takeKeyboardIfNotMinimised()
{
    const QWindow *handle = m_window.windowHandle();
    if (!m_locked || !handle || !handle->isExposed() || !(m_window.windowState() & Qt::WindowMinimized))
        return;
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.activateWindow();
    focusPasswordEdit();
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
    focusPasswordEdit();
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
        refuseUnlock(accountLockRefusal(locked));
        return false;
    }
    // Meanwhile another ledger may have been killed during a restore or password change of this
    // account: its swap is settled first, and tables it cannot settle are not opened.
    if (const SwapRecovery recovery = recoverFileSwap(services.session.currentAccountFolder); !recovery) {
        refuseUnlock(unsettledSwapMessage(recovery, RetryStep::Unlock));
        return false;
    }
    auto opened = Account::open(services.session.currentAccountFolder, m_passwordEdit->text(),
                                RecordTable::Access::ReadWrite, ReopenOrder);
    switch (unlockOutcome(opened)) {
    case UnlockOutcome::WrongPassword:
        refuseUnlock(QStringLiteral("密码错误"));
        return false;
    case UnlockOutcome::PasswordsDisagree:
        // Account::open has closed again whatever it opened.
        refuseUnlock(QStringLiteral("程序出现严重错误！数据库密码不一致！"));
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

void LockScreen::refuseUnlock(const QString &why)
{
    m_window.services().prompter.message(QStringLiteral("提示"), why);
    // As at login: the refused password goes, and the next try is typed straight in.
    m_passwordEdit->clear();
    focusPasswordEdit();
}

void LockScreen::focusPasswordEdit()
{
    m_passwordEdit->setFocus(Qt::OtherFocusReason);
}

bool LockScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Whatever brings the locked window back (the tray, the task bar, a click), the keys go to
    // the password edit unless the user has put the focus on one of the panel's buttons.
    if (watched == &m_window && event->type() == QEvent::WindowActivate && m_locked
        && !m_panel->isAncestorOf(m_window.focusWidget()))
        focusPasswordEdit();

    // A window shown although it was asked to minimise: nothing on this desktop minimises
    // windows (no window manager), so the locked window stays in sight. It then takes the
    // keyboard at once, or typed text would go nowhere. Done once the exposure is handled.
    if (watched == m_window.windowHandle() && event->type() == QEvent::Expose && m_locked && !m_tray)
        QTimer::singleShot(0, this, [this] { takeKeyboardIfNotMinimised(); });

    // Without a tray the task bar brings the locked window back; it is then met as from the tray.
    if (watched == &m_window && event->type() == QEvent::WindowStateChange && m_locked && !m_tray) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !(m_window.windowState() & Qt::WindowMinimized)) {
            m_passwordEdit->clear();
            focusPasswordEdit();
        }
    }
    return QObject::eventFilter(watched, event);
}

void installLockScreen(MainWindow &window, MainWindowHooks &hooks)
{
    new LockScreen(window, hooks);
}
