#pragma once

#include "common/store/account.h"
#include "shell/ui/shell_services.h"

#include <QWidget>

#include <functional>
#include <memory>

class MainWindow;
class PressableLabel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The login window ("Zelquor进销存 4.9", 382 x 278): the account combo filled with the existing
// accounts, the masked password edit, account creation through the link label 标签_创建账户, and
// the login, which repairs missing tables, opens the six tables with the typed password (that
// open is the whole password check), lets the main window's first load run, and hands over to
// the main window with two fades.
//
// Thread rules: UI thread only.
class LoginWindow : public QWidget {
    Q_OBJECT

public:
    // Builds the main window, hidden, for an opened account or for none yet (the login builds it
    // while the tables open and hands them over with MainWindow::setAccount); the login starts
    // its first load.
    using MainWindowFactory = std::function<MainWindow *(std::unique_ptr<Account> account)>;

    LoginWindow(ShellServices &services, MainWindowFactory createMainWindow, QWidget *parent = nullptr);

    // Lists the accounts, shows the window and gives the combo the focus.
    void prepareLoginWindow();

    void logIn();
    void startCreateAccount();
    void quitProgram();

signals:
    // The main window has been shown; this window is about to be destroyed.
    void loggedIn(MainWindow *mainWindow);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class PasswordOutcome { TablesCreated, Cancelled, ProgramEnding };

    void buildControls();
    PasswordOutcome askAccountPassword(const QString &accountFolder);
    bool initializeAccount(const QString &accountFolder, const QString &password);
    // False when the program is being ended.
    bool checkAccountTables(const QString &accountFolder);
    void clearPasswordOnAccountChange();
    void endFailedLogin();
    void waitForFirstLoad(MainWindow *mainWindow, int salesRecordCount);
    void handOver(MainWindow *mainWindow, const QString &accountName, const QString &accountFolder);
    void reportProgramError();

    ShellServices &m_services;
    MainWindowFactory m_createMainWindow;

    QTabWidget *m_tab = nullptr;
    QLabel *m_titleLabel = nullptr;
    QComboBox *m_accountCombo = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_loginButton = nullptr;
    QPushButton *m_quitButton = nullptr;
    PressableLabel *m_createAccountLabel = nullptr;
    QLabel *m_progressLabel = nullptr;

    bool m_loggingIn = false; // a login is running (it waits in an event loop)
};
