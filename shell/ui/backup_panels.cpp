/*
 * Builds the manual backup and restore controls on the settings page and runs the three zip
 * operations. saveBackup and restoreBackup take the busy lock and hand the work to the window's
 * job runner. They pass a progress callback that re-posts each report to the UI thread, and their
 * completion handlers flush those reports, release the lock and show the outcome. runAutoBackup
 * instead runs the archive writer on a thread of its own inside a local event loop and returns
 * only when that thread has finished. A successful view-only restore keeps its TempWorkFolder in
 * m_viewingFolder, and while it is set the automatic backup does nothing.
 */
#include "shell/ui/backup_panels.h"

#include "common/ui/pressable_label.h"
#include "shell/core/account_open_check.h"
#include "shell/core/session_folders.h"
#include "shell/core/temp_work_folder.h"
#include "shell/ui/auto_backup_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/screen_fit.h"
#include "shell/ui/settings_page_frame.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include <memory>

namespace {

const QString Notice = QStringLiteral("提示");
const QString Sorry = QStringLiteral("抱歉");
const QString Warning = QStringLiteral("警告");
// Shared by the bad-argument outcomes of both the backup and the restore.
const QString BadArgumentsText = QStringLiteral("参数错误！（严重）请注意备份程序并重启程序后再试！");

// An empty name leaves the object name unset; every label is anchored top-left so that multi-line
// texts grow downward.
QLabel *addLabel(QWidget *parent, const QString &text, const QRect &geometry, const QString &name = QString())
{
    auto *label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The range 0 to 100 matches the percentages the progress functions show.
QProgressBar *addBar(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setGeometry(geometry);
    return bar;
}

// What a refused or failed restore says; the account is as it was in every case.
std::pair<QString, QString> restoreFailureMessage(const RestoreOutcome &outcome)
{
    // Restored maps to an empty text, but reportRestore returns before asking for a message in
    // that case, so it is never shown.
    switch (outcome.status) {
    case RestoreStatus::BadArguments:
        return {Warning, BadArgumentsText};
    case RestoreStatus::NotAnArchive:
        return {Sorry, QStringLiteral("解压失败！此文件不是完整的压缩包，原数据没有改动。")};
    case RestoreStatus::Unsafe:
        return {Sorry, QStringLiteral("解压失败！压缩包含有不安全的文件名称或链接，已拒绝读取，原数据没有改动。")};
    case RestoreStatus::TooLarge:
        // The entry name is used only when the outcome carries one; otherwise the general wording
        // stays.
        if (!outcome.entryName.isEmpty())
            return {Sorry, QStringLiteral("解压失败！压缩包中的文件“%1”过大，已拒绝读取，原数据没有改动。").arg(outcome.entryName)};
        return {Sorry, QStringLiteral("解压失败！压缩包中的文件过大，已拒绝读取，原数据没有改动。")};
    case RestoreStatus::Damaged:
        return {Sorry, QStringLiteral("解压失败！压缩包中的文件已经受到破坏，原数据没有改动。")};
    case RestoreStatus::WriteFailed:
        return {Sorry, QStringLiteral("解压失败！磁盘空间不足或无法写入，原数据没有改动。")};
    case RestoreStatus::NoTables:
        return {Sorry, QStringLiteral("数据包中没有帐号的数据文件！原数据没有改动。")};
    case RestoreStatus::WrongPassword:
        return {Notice, QStringLiteral("数据包的密码错误！原数据没有改动。")};
    case RestoreStatus::TableDamaged:
        return {Sorry, QStringLiteral("解压失败！数据表“%1”已经受到破坏，无法打开（这不是密码错误），原数据没有改动。")
                           .arg(tableName(outcome.table))};
    case RestoreStatus::SwapFailed:
        return {Sorry, QStringLiteral("替换数据文件失败！原数据没有改动，请重启程序后再试！")};
    case RestoreStatus::EarlierSwapUnsettled:
        // The message is built as for a swap recovery that did not succeed on that entry, with the
        // advice to try again.
        return {Sorry, unsettledSwapMessage(SwapRecovery{false, outcome.entryName}, RetryStep::TryAgain)};
    case RestoreStatus::SwapUnsettled:
        return {Sorry, QStringLiteral("替换数据文件没有完成，原来的数据文件没能放回！请关闭可能正在使用帐号文件夹中文件的程序"
                                      "（如杀毒软件、同步软件），然后退出程序并重新登录，程序会放回原来的数据文件。")};
    case RestoreStatus::Restored:
        break;
    }
    return {Notice, QString()};
}

} // namespace

// The window forwards archives dropped on the restore group through backupArchiveDropped, which
// only fills the archive edit; the exit paths reach runAutoBackup through the hook.
BackupPanels::BackupPanels(MainWindow &window, MainWindowHooks &hooks)
    : QObject(&window)
    , m_window(window)
{
    buildBackupGroup();
    buildRestoreControls();
    connect(&window, &MainWindow::backupArchiveDropped, this, &BackupPanels::acceptDroppedBackup);
    hooks.runAutoBackup = [this] { runAutoBackup(); };
}

void BackupPanels::buildBackupGroup()
{
    // This group box is created here on the Settings page, while the restore controls go into a
    // group box the settings page frame already owns.
    auto *group = new QGroupBox(QStringLiteral("保存信息"), m_window.page(MainPage::Settings));
    group->setObjectName(QStringLiteral("分组框_程序设置_保存信息"));
    group->setGeometry(336, 8, 320, 368);

    addLabel(group, QStringLiteral("Zelquor进销存软件提供了打包源文件\r\n\r\n功能用于保存历史统计数据。"), {16, 26, 290, 54},
             QStringLiteral("标签_保存信息说明"));
    addLabel(group, QStringLiteral("请选择保存地址："), {16, 86, 130, 20});
    m_folderLink = new PressableLabel(QStringLiteral("点击选择地址"), group);
    m_folderLink->setObjectName(QStringLiteral("标签_保存信息_地址"));
    m_folderLink->setGeometry(200, 86, 104, 20);
    m_folderLink->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_folderLink->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
    // The link only opens the folder chooser; the edit below can also be typed into directly.
    connect(m_folderLink, &PressableLabel::pressed, this, &BackupPanels::chooseBackupFolder);
    m_folderEdit = new QLineEdit(group);
    m_folderEdit->setObjectName(QStringLiteral("编辑框_保存地址"));
    m_folderEdit->setGeometry(16, 108, 288, 26);

    addLabel(group, QStringLiteral("请输入压缩包的文件名（文件名称）："), {16, 142, 288, 20});
    m_nameEdit = new QLineEdit(group);
    m_nameEdit->setObjectName(QStringLiteral("编辑框_保存名称"));
    m_nameEdit->setGeometry(16, 164, 288, 26);

    m_saveButton = new QPushButton(QStringLiteral("保存"), group);
    m_saveButton->setObjectName(QStringLiteral("按钮_保存信息_保存"));
    m_saveButton->setGeometry(200, 200, 104, 30);
    connect(m_saveButton, &QPushButton::clicked, this, &BackupPanels::saveBackup);

    // These three start empty and are filled by showZipProgress during a run and by the completion
    // handler at its end.
    m_zipState = addLabel(group, QString(), {16, 240, 288, 40}, QStringLiteral("标签_压缩提示"));
    m_zipPercent = addLabel(group, QString(), {16, 284, 288, 20}, QStringLiteral("标签_压缩进度_提示"));
    m_zipBar = addBar(group, QStringLiteral("进度条_保存信息_压缩进度"), {16, 310, 288, 20});

    // The zip facility of the three operations is a set of functions here, named for the tests
    // and tools that look for the component.
    auto *zip = new QObject(this);
    zip->setObjectName(QStringLiteral("ZIP压缩_保存信息_文件压缩"));
}

void BackupPanels::buildRestoreControls()
{
    QGroupBox *group = m_window.settingsPage().restoreGroup();
    addLabel(group, QStringLiteral("您可以解压历史文件来使程序读取\r\n\r\n以前的数据。请将压缩包拖到此处。"), {16, 26, 320, 54},
             QStringLiteral("标签_读取信息说明"));
    addLabel(group, QStringLiteral("压缩包地址："), {16, 86, 120, 20});
    m_archiveEdit = new QLineEdit(group);
    m_archiveEdit->setObjectName(QStringLiteral("编辑框_读取信息_压缩包地址"));
    m_archiveEdit->setGeometry(16, 108, 328, 26);

    // Neither radio is checked at the start; restoreBackup refuses to run until one of them is.
    m_useRadio = new QRadioButton(QStringLiteral("使用此文件目录"), group);
    m_useRadio->setObjectName(QStringLiteral("单选框_读取信息_使用"));
    m_useRadio->setGeometry(16, 142, 300, 22);
    auto *warning = addLabel(group, QStringLiteral("当你选择使用此文件目录时源数据\r\n\r\n会被覆盖，请谨慎选择并注意备份"),
                             {36, 166, 300, 54}, QStringLiteral("标签_读取信息说明1"));
    warning->setStyleSheet(QStringLiteral("color: #c01c28;"));
    m_viewRadio = new QRadioButton(QStringLiteral("解压后查看（仅这次有效）"), group);
    m_viewRadio->setObjectName(QStringLiteral("单选框_读取信息_不使用"));
    m_viewRadio->setGeometry(16, 224, 300, 22);

    addLabel(group, QStringLiteral("请输入此数据包的密码："), {16, 256, 200, 20});
    m_passwordEdit = new QLineEdit(group);
    m_passwordEdit->setObjectName(QStringLiteral("编辑框_读取信息_密码"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setGeometry(16, 278, 200, 26);
    m_restoreButton = new QPushButton(QStringLiteral("确定"), group);
    m_restoreButton->setObjectName(QStringLiteral("按钮_读取信息_确定"));
    m_restoreButton->setGeometry(240, 276, 104, 30);
    connect(m_restoreButton, &QPushButton::clicked, this, &BackupPanels::restoreBackup);

    // Filled by showUnzipProgress during a restore and by reportRestore at its end.
    m_unzipState = addLabel(group, QString(), {16, 316, 328, 40}, QStringLiteral("标签_解压提示"));
    m_unzipPercent = addLabel(group, QString(), {16, 360, 328, 20}, QStringLiteral("标签_解压进度_提示"));
    m_unzipBar = addBar(group, QStringLiteral("进度条_读取信息_解压进度"), {16, 386, 328, 20});
}

ZipProgress BackupPanels::queuedProgress(void (BackupPanels::*show)(int, const QString &))
{
    // The callback is copied to the worker, which may report after this object is gone; the
    // QPointer is checked on the UI thread before each call, where a deleted panel reads as null.
    QPointer<BackupPanels> self(this);
    return [self, show](int percent, const QString &fileName) {
        // Each report becomes a queued call, so the labels and bars are only touched on the UI
        // thread, in the order the worker sent the reports.
        QMetaObject::invokeMethod(
            self.data(),
            [self, show, percent, fileName] {
                if (self)
                    (self->*show)(percent, fileName);
            },
            Qt::QueuedConnection);
    };
}

void BackupPanels::showZipProgress(int percent, const QString &fileName)
{
    // For example, percent 40 with file a.db shows "压缩进度： 40%", sets the bar to 40 and puts a.db
    // on the line under "正在压缩文件：".
    m_zipPercent->setText(QStringLiteral("压缩进度： ") + QString::number(percent) + QStringLiteral("%"));
    m_zipBar->setValue(percent);
    m_zipState->setText(QStringLiteral("正在压缩文件：\r\n") + fileName);
}

void BackupPanels::showUnzipProgress(int percent, const QString &fileName)
{
    m_unzipPercent->setText(QStringLiteral("解压进度： ") + QString::number(percent) + QStringLiteral("%"));
    m_unzipBar->setValue(percent);
    m_unzipState->setText(QStringLiteral("正在解压文件：\r\n") + fileName);
}

void BackupPanels::chooseBackupFolder()
{
    // The link turns red once pressed. The chosen folder replaces the edit's text; a dialog that
    // returns no value leaves the edit empty.
    m_folderLink->setStyleSheet(QStringLiteral("color: #ff0000; text-decoration: underline;"));
    const auto chosen = m_window.services().prompter.folder(QStringLiteral("请选择文件保存的地址！"), m_folderEdit->text());
    m_folderEdit->setText(chosen.value_or(QString()));
}

void BackupPanels::saveBackup()
{
    // A backup or restore already running holds the busy lock; a second click is ignored without a
    // message.
    if (m_window.busyLock().isBusy())
        return;
    ShellServices &services = m_window.services();
    // An empty name becomes today's date below, once the backup really starts: filled in now, a
    // name typed before the next try would be appended to the date.
    if (m_folderEdit->text().isEmpty()) {
        services.prompter.message(Notice, QStringLiteral("请选择保存地址！"));
        return;
    }
    // The final name is written back into the edit, so the user sees the name the archive really
    // gets.
    m_nameEdit->setText(manualArchiveName(m_nameEdit->text(), QDate::currentDate()));
    const QString archivePath = manualArchivePath(m_folderEdit->text(), m_nameEdit->text());
    m_zipState->setText(QStringLiteral("正在压缩："));
    m_zipBar->setValue(0);

    // The staging root, account folder and archive path are copied as values now, so the worker
    // never reads the session or the widgets.
    const QString staging = services.paths.tempFolder();
    const QString accountFolder = services.session.currentAccountFolder;
    // The holder is shared so that the copyable completion handler can carry it; it is released
    // only in that handler, after the outcome has been shown.
    auto hold = std::make_shared<BusyLock::Holder>(m_window.busyLock().hold());
    const ZipProgress progress = queuedProgress(&BackupPanels::showZipProgress);
    QPointer<BackupPanels> self(this);
    m_window.jobs().run(
        [accountFolder, staging, archivePath, progress](JobContext &) {
            return saveBackupArchive(accountFolder, staging, archivePath, progress);
        },
        [self, hold](ManualBackupOutcome outcome) {
            // Once the panels are gone with the window, nothing is shown.
            if (!self)
                return;
            // Progress reports still queued belong to the finished run.
            QCoreApplication::sendPostedEvents(self.data(), QEvent::MetaCall);
            Prompter &prompter = self->m_window.services().prompter;
            // A failed copy is checked before the zip result, because its message names the file
            // that could not be copied.
            if (!outcome.failedCopy.isEmpty()) {
                self->m_zipState->setText(QStringLiteral("压缩失败！"));
                prompter.message(Sorry, QStringLiteral("复制文件“") + outcome.failedCopy
                                            + QStringLiteral("”失败！备份没有完成，请检查磁盘后再试！"));
            } else if (outcome.result == ZipResult::Success) {
                self->m_zipBar->setValue(100);
                self->m_zipState->setText(QStringLiteral("压缩完成！"));
                // The archive was still written; only the settings file is missing from it, which
                // is worth a notice.
                if (outcome.settingsLeftOut)
                    prompter.message(Notice, QStringLiteral("程序配置.ini不是程序的设置文件（过大或不是普通文件），没有放入压缩包；"
                                                            "恢复这个压缩包时，帐号的设置保持不变。"));
            } else if (outcome.result == ZipResult::Failure) {
                self->m_zipState->setText(QStringLiteral("压缩失败！"));
                prompter.message(Sorry, QStringLiteral("压缩失败！请注意备份程序并重启程序后再试！"));
            } else {
                self->m_zipState->setText(QStringLiteral("压缩失败！"));
                prompter.message(Warning, BadArgumentsText);
            }
            hold->release();
            // The signal follows the release, so a test that waits for it finds the lock free.
            emit self->backupFinished();
        });
}

void BackupPanels::runAutoBackup()
{
    ShellServices &services = m_window.services();
    const QString account = services.session.currentAccountName;
    // After a view-only restore the session works on a copy to the end, which is no backup of
    // the account: archived under the account's name it would take the place of the day's real
    // archive.
    if (m_viewingFolder)
        return;
    // A missing archive path, or a backup folder that cannot be made, skips the backup with no
    // message.
    const auto archivePath = autoBackupArchivePath(services.paths, account, QDate::currentDate());
    if (!archivePath || !ensureAutoBackupFolder(services.paths, account))
        return;

    // The main window goes (the tables are closed, nothing on it works any more); a window of
    // its own tells that the program is still writing, so that nobody switches off meanwhile.
    AutoBackupWindow progressWindow;
    // The window lives on this stack frame, which does not return before the writer has ended, so
    // the raw pointer in the callback stays valid while reports arrive; it opens on the screen the
    // main window was on.
    progressWindow.setScreen(m_window.screen());
    m_window.hide();
    fitWindowOnScreen(&progressWindow, {progressWindow.size(), progressWindow.height(), 0});
    progressWindow.show();
    progressWindow.raise();

    // The archive is written beside the UI thread, which keeps painting the progress. Reports
    // go to the window as queued calls, dropped should it be gone. The result is not shown; a
    // failed run never replaces the day's earlier archive.
    const ZipProgress progress = [window = &progressWindow, panels = QPointer<BackupPanels>(this)](
                                     int percent, const QString &fileName) {
        // Each report updates the small window and, if the panels still exist, the backup group's
        // own progress labels.
        QMetaObject::invokeMethod(
            window,
            [window, panels, percent, fileName] {
                window->showProgress(percent, fileName);
                if (panels)
                    panels->showZipProgress(percent, fileName);
            },
            Qt::QueuedConnection);
    };
    QEventLoop loop;
    // The writer gets a thread of its own rather than the job runner; the loop below keeps the UI
    // thread painting until that thread's finished signal quits it.
    std::unique_ptr<QThread> writer(QThread::create(
        [folder = services.session.currentAccountFolder, archive = *archivePath, progress] {
            writeAutoBackupArchive(folder, archive, progress);
        }));
    connect(writer.get(), &QThread::finished, &loop, &QEventLoop::quit);
    writer->start();
    // Only painting and the reports run meanwhile: the program is ending.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished can be emitted before the thread has fully ended; waiting here makes sure it has
    // ended before the unique_ptr destroys the QThread.
    writer->wait();
    // Delivers the reports the writer posted before it ended, while the window still exists; once
    // this function returns they would be dropped with it.
    QCoreApplication::sendPostedEvents(&progressWindow, QEvent::MetaCall);
    progressWindow.hide();
}

void BackupPanels::acceptDroppedBackup(const QString &path)
{
    // Only fills the edit; the restore still waits for a radio choice, the password and the 确定
    // button.
    m_archiveEdit->setText(path);
}

void BackupPanels::restoreBackup()
{
    if (m_window.busyLock().isBusy())
        return;
    ShellServices &services = m_window.services();
    const QString archivePath = m_archiveEdit->text();
    // An empty edit is refused before QFileInfo is asked, and a path that names a folder or
    // nothing counts as a missing file.
    if (archivePath.isEmpty() || !QFileInfo(archivePath).isFile()) {
        services.prompter.message(Notice, QStringLiteral("源文件不存在！请重新选择"));
        return;
    }
    if (!m_useRadio->isChecked() && !m_viewRadio->isChecked()) {
        services.prompter.message(Notice, QStringLiteral("请选择查看或将默认路径设置为解压后的路径！"));
        return;
    }
    // A view gets a folder of its own, locked as long as it is viewed; the account's own folder
    // (or the copy being viewed) is the target of the other choice.
    std::shared_ptr<TempWorkFolder> view;
    if (m_viewRadio->isChecked()) {
        // A null result is reported with the write-failure text, and nothing is restored.
        view = TempWorkFolder::create(services.paths.tempFolder(), u"view");
        if (!view) {
            services.prompter.message(Sorry, QStringLiteral("解压失败！磁盘空间不足或无法写入，原数据没有改动。"));
            return;
        }
    }
    const QString target = view ? view->path() : services.session.currentAccountFolder;

    RestoreRequest request;
    request.archivePath = archivePath;
    request.targetFolder = target;
    // The staging area goes under the temp folder whichever target is chosen.
    request.stagingRoot = services.paths.tempFolder();
    request.password = m_passwordEdit->text();
    request.cost = services.kdfCost;
    // The password leaves the edit as soon as it is in the request; the request and the completion
    // handler keep their own copies.
    m_passwordEdit->clear();
    m_unzipBar->setValue(0);

    // The account's tables stay open (and unwritten: the busy lock holds) until the restored ones
    // are in place, so a refused restore leaves them as they were.
    auto hold = std::make_shared<BusyLock::Holder>(m_window.busyLock().hold());
    const ZipProgress progress = queuedProgress(&BackupPanels::showUnzipProgress);
    QPointer<BackupPanels> self(this);
    // The request is copied into the worker whole, so later edits of the controls do not change
    // the running restore.
    m_window.jobs().run([request, progress](JobContext &) { return restoreArchive(request, progress); },
                        [self, hold, target, view, password = request.password](RestoreOutcome outcome) {
                            if (!self)
                                return;
                            // Flushes the queued unzip reports before the result text is set, as
                            // saveBackup does.
                            QCoreApplication::sendPostedEvents(self.data(), QEvent::MetaCall);
                            // The lock is released before the report, which reloads the account
                            // data and switches pages.
                            hold->release();
                            self->reportRestore(outcome, target, password, view);
                            emit self->restoreFinished();
                        });
}

void BackupPanels::reportRestore(const RestoreOutcome &outcome, const QString &target, const QString &password,
                                 const std::shared_ptr<TempWorkFolder> &view)
{
    ShellServices &services = m_window.services();
    // Any status other than Restored shows the mapped message, and the session folder and the
    // viewed copy stay as they were.
    if (outcome.status != RestoreStatus::Restored) {
        m_unzipState->setText(QStringLiteral("解压提示：\r\n  解压失败！"));
        const auto [title, text] = restoreFailureMessage(outcome);
        services.prompter.message(title, text);
        return;
    }
    // The restore went through, but some tables were written empty; the warning comes before the
    // reload.
    if (outcome.emptyTablesWritten)
        services.prompter.message(Warning, QStringLiteral("此压缩包不是标准的程序压缩包或已经受到破坏，程序将使用空白代替错误项目！"),
                                  MessageIcon::Warning);
    // The session switches to the target before loading, so after a view-only restore the copy is
    // the folder the program works on.
    services.session.currentAccountFolder = target;
    // If the load fails, nothing else runs: the state label is not set to done and m_viewingFolder
    // keeps its earlier value.
    if (!m_window.loadAccountData(AccountDataLoad::AfterRestore, password))
        return;
    // The tables of an earlier view are closed now: its folder goes.
    if (view)
        m_viewingFolder = view;
    m_unzipState->setText(QStringLiteral("解压提示：\r\n  解压完成！"));
    m_window.handleToolbarButton(0);
    services.prompter.message(Notice, QStringLiteral("操作成功！"));
}
