#pragma once

#include "shell/ui/main_window_hooks.h"

#include <QObject>
#include <QPointer>

class MainWindow;
class QFrame;
class QLineEdit;
class QPushButton;
class QSystemTrayIcon;

// Locking the ledger: the unlock panel 外形框_解锁程序 on page 9, the lock button of page 5 and
// toolbar button 8, and the tray icon. Locking closes the tables and shrinks the window to the
// unlock page; unlocking opens them again with the typed password and returns to the page of the
// last toolbar choice. The lists keep their rows meanwhile.
//
// Where the desktop has no tray, the locked window is minimised instead of hidden, and coming
// back from the task bar does what a click on the tray icon does.
//
// Thread rules: UI thread only.
class LockScreen : public QObject {
    Q_OBJECT

public:
    // Builds the controls on `window` (which owns this object) and sets hooks.lockProgram.
    LockScreen(MainWindow &window, MainWindowHooks &hooks);

    bool isLocked() const { return m_locked; }
    // Null where the desktop has no tray.
    QSystemTrayIcon *trayIcon() const { return m_tray; }

    void lockProgram();
    void restoreFromTray();
    void hideLockedProgramToTray();
    // False while still locked (a refused password).
    bool unlockProgram();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUnlockPanel();
    void buildLockButton();
    void showTrayIcon();
    void hideTrayIcon();
    void putAway();
    void centreWindow(int width, int height, int centringHeight);
    void showFrameBars(bool shown);
    // The refusal's message, then an empty password edit with the focus.
    void refuseUnlock(const QString &why);
    void focusPasswordEdit();
    // Stands in for hiding where there is no tray.
    void minimise();
    void takeKeyboardIfNotMinimised();

    MainWindow &m_window;
    QFrame *m_panel = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    bool m_locked = false;
    bool m_watchingExposure = false;
};

// The feature installer of the lock screen.
void installLockScreen(MainWindow &window, MainWindowHooks &hooks);
