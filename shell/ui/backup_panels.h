#pragma once

#include "shell/core/account_backup.h"
#include "shell/ui/main_window_hooks.h"

#include <QObject>

#include <memory>

class MainWindow;
class PressableLabel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TempWorkFolder;

// The manual backup (group box 分组框_程序设置_保存信息), the restore (the controls of
// 分组框_程序设置_读取信息, which takes dropped archives) and the automatic backup at exit.
// Backup and restore run on the window's job runner under the busy lock; their progress comes
// back to the labels and bars of their group boxes through queued calls. A view-only restore puts
// the archive's tables in a locked folder of their own under "temp" (TempWorkFolder), which the
// session works on until the next view or the end of the main window; the automatic backup
// archives only the account's own folder, never such a copy.
//
// Thread rules: UI thread only (the work itself runs on the job runner's worker).
class BackupPanels : public QObject {
    Q_OBJECT

public:
    // Builds the controls on `window` (which owns this object) and sets hooks.runAutoBackup.
    BackupPanels(MainWindow &window, MainWindowHooks &hooks);

    void saveBackup();
    void chooseBackupFolder();
    void restoreBackup();
    void acceptDroppedBackup(const QString &path);
    // The tables are closed when this runs (the exit paths). Hides the main window and shows the
    // progress in a window of its own; returns when the archive is written.
    void runAutoBackup();

    // Progress of the zip facility (percentage and the file being processed).
    void showZipProgress(int percent, const QString &fileName);
    void showUnzipProgress(int percent, const QString &fileName);

signals:
    // A backup or restore has been delivered (tests wait for it).
    void backupFinished();
    void restoreFinished();

private:
    void buildBackupGroup();
    void buildRestoreControls();
    // A progress callback for the worker that hands each report to `show` on the UI thread.
    ZipProgress queuedProgress(void (BackupPanels::*show)(int, const QString &));
    void reportRestore(const RestoreOutcome &outcome, const QString &target, const QString &password,
                       const std::shared_ptr<TempWorkFolder> &view);

    MainWindow &m_window;
    QLineEdit *m_folderEdit = nullptr;
    PressableLabel *m_folderLink = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QPushButton *m_saveButton = nullptr;
    QLabel *m_zipState = nullptr;
    QLabel *m_zipPercent = nullptr;
    QProgressBar *m_zipBar = nullptr;

    QLineEdit *m_archiveEdit = nullptr;
    QRadioButton *m_useRadio = nullptr;
    QRadioButton *m_viewRadio = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QLabel *m_unzipState = nullptr;
    QLabel *m_unzipPercent = nullptr;
    QProgressBar *m_unzipBar = nullptr;

    // The folder of the copy a view-only restore shows, held (locked) until the next view, or
    // until this object goes with the main window (exit, return to the login).
    std::shared_ptr<TempWorkFolder> m_viewingFolder;
};
