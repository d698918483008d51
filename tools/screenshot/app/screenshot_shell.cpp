#include "tools/screenshot/app/screenshot_shell.h"

#include "shell/core/main_pages.h"
#include "shell/core/toolbar_actions.h"
#include "shell/ui/main_window.h"
#include "tools/screenshot/app/headless_prompter.h"
#include "tools/screenshot/app/screenshot_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int JobWaitMs = 120000;

int save(QWidget *widget, const QDir &out, const QString &name)
{
    return widget && savePicture(widget, out, name) ? 0 : 1;
}

// The message the program asked for last, shown in a real message box for its picture.
int saveLastMessage(HeadlessPrompter &prompter, const QDir &out, const QString &name)
{
    const auto shown = prompter.takeLastMessage();
    if (!shown) {
        std::fprintf(stderr, "screenshot: no message for %s\n", qPrintable(name));
        return 1;
    }
    return savePromptBox(out, name, [&] { showRealMessage(shown->title, shown->text); }, u"确定"_s) ? 0 : 1;
}

QPushButton *button(MainWindow &main, const QString &name)
{
    auto *found = main.findChild<QPushButton *>(name);
    if (!found)
        std::fprintf(stderr, "screenshot: no button %s\n", qPrintable(name));
    return found;
}

// Types `text` and Return into the widget that has the keyboard focus, as key events.
void typeIntoFocus(const QString &text)
{
    QWidget *target = QApplication::focusWidget();
    if (!target) {
        std::fprintf(stderr, "screenshot: nothing has the focus; the typed password goes nowhere\n");
        return;
    }
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
}

} // namespace

int shootExport(MainWindow &main, HeadlessPrompter &prompter, const QDir &out)
{
    showPage(main, pageIndex(MainPage::Sales));
    QPushButton *exportButton = button(main, u"按钮_销售管理_导出到excel"_s);
    if (!exportButton)
        return 1;
    int failures = 0;
    prompter.answerNextInput(u"截图导出"_s);
    exportButton->click();
    main.jobs().waitForIdle(JobWaitMs);
    settle(300);
    failures += save(&main, out, u"21-销售-导出完毕"_s);
    if (prompter.takeLastMessage())
        std::fprintf(stderr, "screenshot: the export asked for a message box\n");

    prompter.answerNextInput(u".."_s);
    exportButton->click();
    settle(100);
    failures += saveLastMessage(prompter, out, u"21-销售-导出文件名提示"_s);
    return failures;
}

int shootBackupAndRestore(MainWindow &main, HeadlessPrompter &prompter, const QDir &out, const QString &backupFolder,
                          const QString &password)
{
    showPage(main, pageIndex(MainPage::Settings));
    auto *folder = main.findChild<QLineEdit *>(u"编辑框_保存地址"_s);
    auto *name = main.findChild<QLineEdit *>(u"编辑框_保存名称"_s);
    QPushButton *saveButton = button(main, u"按钮_保存信息_保存"_s);
    if (!folder || !name || !saveButton || !QDir().mkpath(backupFolder))
        return 1;
    folder->setText(backupFolder);
    name->setText(u"截图备份"_s);
    saveButton->click();
    main.jobs().waitForIdle(JobWaitMs);
    settle(300);
    int failures = save(&main, out, u"22-程序设置-备份完毕"_s);
    prompter.takeLastMessage(); // a failed backup also says so in its group box, which the picture shows

    const QStringList archives = QDir(backupFolder).entryList({u"*.zip"_s}, QDir::Files);
    auto *archive = main.findChild<QLineEdit *>(u"编辑框_读取信息_压缩包地址"_s);
    auto *view = main.findChild<QRadioButton *>(u"单选框_读取信息_不使用"_s);
    auto *restorePassword = main.findChild<QLineEdit *>(u"编辑框_读取信息_密码"_s);
    QPushButton *restoreButton = button(main, u"按钮_读取信息_确定"_s);
    if (archives.isEmpty() || !archive || !view || !restorePassword || !restoreButton) {
        std::fprintf(stderr, "screenshot: no archive to restore\n");
        return failures + 1;
    }
    archive->setText(QDir(backupFolder).filePath(archives.first()));
    view->setChecked(true);
    // A refused restore first: its progress stays where the work stopped.
    restorePassword->setText(u"错误的密码"_s);
    restoreButton->click();
    main.jobs().waitForIdle(JobWaitMs);
    settle(300);
    failures += saveLastMessage(prompter, out, u"23-程序设置-恢复失败-提示"_s);
    showPage(main, pageIndex(MainPage::Settings));
    failures += save(&main, out, u"23-程序设置-恢复失败"_s);

    restorePassword->setText(password);
    prompter.answerQuestions(true);
    restoreButton->click();
    main.jobs().waitForIdle(JobWaitMs);
    prompter.answerQuestions(false);
    settle(300);
    failures += saveLastMessage(prompter, out, u"23-程序设置-恢复查看-提示"_s);
    showPage(main, pageIndex(MainPage::Settings));
    failures += save(&main, out, u"23-程序设置-恢复查看"_s);
    return failures;
}

int shootLockAndUnlock(MainWindow &main, const QDir &out, const QString &password)
{
    main.handleToolbarButton(static_cast<int>(ToolbarButton::LockProgram));
    main.jobs().waitForIdle(JobWaitMs);
    settle(500);
    int failures = save(&main, out, u"24-锁定"_s);
    failures += saveScreen(out, u"24-锁定-屏幕"_s) ? 0 : 1;
    typeIntoFocus(password);
    main.jobs().waitForIdle(JobWaitMs);
    settle(500);
    failures += saveScreen(out, u"25-解锁后-屏幕"_s) ? 0 : 1;
    return failures;
}
