#pragma once

#include "common/store/account.h"
#include "shell/ui/main_window_hooks.h"
#include "shell/ui/shell_services.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class LoginWindow;
class MainWindow;

// Owns the shell's two top-level windows for one run: shows the login window, builds the main
// window with the installed features when a login succeeds, and goes back to the login window
// when the main window asks for it (after the account was deleted).
class ShellWindows : public QObject {
    Q_OBJECT

public:
    ShellWindows(ShellServices &services, std::vector<MainWindowInstaller> installers, QObject *parent = nullptr);
    ~ShellWindows() override;

    LoginWindow *showLoginWindow();

    LoginWindow *loginWindow() const;
    MainWindow *mainWindow() const;

signals:
    void mainWindowShown(MainWindow *mainWindow);

private:
    MainWindow *createMainWindow(std::unique_ptr<Account> account);

    ShellServices &m_services;
    std::vector<MainWindowInstaller> m_installers;
    QPointer<LoginWindow> m_login;
    QPointer<MainWindow> m_main;
};
