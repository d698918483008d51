#pragma once

#include <QObject>

class QGroupBox;
class QLineEdit;
class QRadioButton;
class QWidget;

// The controls of the settings page (page 5) that the frame itself needs: the automatic-backup
// radios and the reminder edit that the first load fills from 程序配置.ini, and the restore group
// box that takes dropped archives. The settings and backup features add their controls to these
// group boxes (found by object name) and wire them.
class SettingsPageFrame : public QObject {
    Q_OBJECT

public:
    explicit SettingsPageFrame(QWidget *page);

    QRadioButton *autoBackupOn() const { return m_autoBackupOn; }
    QRadioButton *autoBackupOff() const { return m_autoBackupOff; }
    QLineEdit *reminderEdit() const { return m_reminderEdit; }
    QGroupBox *backupGroup() const { return m_backupGroup; }
    QGroupBox *restoreGroup() const { return m_restoreGroup; }

private:
    QGroupBox *m_backupGroup = nullptr;
    QRadioButton *m_autoBackupOn = nullptr;
    QRadioButton *m_autoBackupOff = nullptr;
    QLineEdit *m_reminderEdit = nullptr;
    QGroupBox *m_restoreGroup = nullptr;
};
