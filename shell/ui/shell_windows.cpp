/*
 * Replaces windows rather than stacking them, tracking each through a QPointer so a window deleted
 * elsewhere reads as null. showLoginWindow deletes any earlier login window and gives the new one
 * a factory that builds the main window from the opened account. When the main window asks to go
 * back, a new login window takes over, and the destructor deletes whatever windows still exist.
 */
#include "shell/ui/shell_windows.h"

#include "shell/ui/login_window.h"
#include "shell/ui/main_window.h"

ShellWindows::ShellWindows(ShellServices &services, std::vector<MainWindowInstaller> installers, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_installers(std::move(installers))
{
}

ShellWindows::~ShellWindows()
{
    delete m_login.data();
    delete m_main.data();
}

LoginWindow *ShellWindows::loginWindow() const
{
    return m_login;
}

MainWindow *ShellWindows::mainWindow() const
{
    return m_main;
}

LoginWindow *ShellWindows::showLoginWindow()
{
    delete m_login.data();
    m_login = new LoginWindow(m_services, [this](std::unique_ptr<Account> account) {
        return createMainWindow(std::move(account));
    });
    connect(m_login, &LoginWindow::loggedIn, this, &ShellWindows::mainWindowShown);
    m_login->prepareLoginWindow();
    return m_login;
}

MainWindow *ShellWindows::createMainWindow(std::unique_ptr<Account> account)
{
    delete m_main.data();
    m_main = new MainWindow(m_services, std::move(account), m_installers);
    connect(m_main, &MainWindow::returnToLoginRequested, this, [this] {
        // The main window is detached from m_main before the new login window appears, and it is
        // only hidden and deleted later, because this request runs inside one of its own signals.
        MainWindow *leaving = m_main;
        m_main = nullptr;
        showLoginWindow();
        if (leaving) {
            leaving->hide();
            leaving->deleteLater();
        }
    });
    return m_main;
}
