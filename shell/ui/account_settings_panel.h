#pragma once

#include "shell/ui/main_window_hooks.h"

#include <QObject>

class MainWindow;
class PressableLabel;
class QLabel;
class QLineEdit;

// The account settings of page 5: the password change and the account deletion (group box
// 分组框_程序设置_账户设置), the automatic-backup switch, the reminder size with its "确定修改"
// link, the usage of the automatic backups and the button that opens their folder (in the frame's
// 分组框_程序设置_数据备份).
//
// Thread rules: UI thread only; the password change and the usage figure run on the job runner.
class AccountSettingsPanel : public QObject {
    Q_OBJECT

public:
    // Builds the controls on `window` (which owns this object) and sets hooks.showAutoBackupUsage.
    AccountSettingsPanel(MainWindow &window, MainWindowHooks &hooks);

    void changeAccountPassword();
    void deleteAccount();
    void enableAutoBackup();
    void disableAutoBackup();
    void saveBackupReminder();
    void saveBackupReminderOnLeave();
    void openAutoBackupFolder();
    void showAutoBackupUsage();

signals:
    void passwordChangeFinished();
    void usageShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAccountGroup();
    void buildBackupControls();
    // The reminder check; false when the text was refused and replaced by "500".
    bool checkAndSaveReminder();
    QString autoBackupFolder() const;

    MainWindow &m_window;
    QLineEdit *m_password1 = nullptr;
    QLineEdit *m_password2 = nullptr;
    QLabel *m_usageLabel = nullptr;
    PressableLabel *m_saveReminderLink = nullptr;
    bool m_checkingReminder = false;
};
