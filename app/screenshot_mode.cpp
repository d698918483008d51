#include "app/screenshot_mode.h"

#include "app/screenshot_printing.h"

#include "shell/core/main_pages.h"
#include "shell/core/toolbar_actions.h"
#include "shell/ui/login_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/shell_windows.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace {

// Answers nothing: a screenshot run must never wait for a person.
class HeadlessPrompter : public Prompter {
public:
    void message(const QString &title, const QString &text, MessageIcon) override { note(title, text); }
    bool question(const QString &title, const QString &text) override
    {
        note(title, text);
        return false;
    }
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &, InputEcho) override
    {
        note(title, prompt);
        return std::nullopt;
    }
    std::optional<QString> openFileName(const QString &title, const QString &, const QString &) override
    {
        note(title, {});
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString &title, const QString &, const QString &) override
    {
        note(title, {});
        return std::nullopt;
    }
    std::optional<QString> folder(const QString &title, const QString &) override
    {
        note(title, {});
        return std::nullopt;
    }
    std::optional<QColor> colour(const QString &title, const QColor &) override
    {
        note(title, {});
        return std::nullopt;
    }
    std::optional<QFont> font(const QString &title, const QFont &) override
    {
        note(title, {});
        return std::nullopt;
    }

private:
    static void note(const QString &title, const QString &text)
    {
        std::fprintf(stderr, "screenshot: prompt [%s] %s\n", qPrintable(title), qPrintable(text));
    }
};

void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget *widget, const QString &path)
{
    const bool saved = widget->grab().save(path, "PNG");
    std::fprintf(stderr, "screenshot: %s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// The toolbar button that shows each page; page 7 has none.
int toolbarButtonFor(int page)
{
    for (int button = 0; button < ToolbarButtonCount; ++button) {
        if (toolbarAction(button).page == page)
            return button;
    }
    return -1;
}


// With several years nothing is chosen when the statistics page opens: the picture shows the
// first year, as a user's pick would.
void pickFirstStatisticsYear(MainWindow &main)
{
    auto *years = main.findChild<QComboBox *>(QStringLiteral("组合框_数据统计_金额统计_年份"));
    if (!years || years->count() == 0 || years->currentIndex() >= 0)
        return;
    years->setCurrentIndex(0);
    emit years->activated(0);
    main.jobs().waitForIdle(120000);
}

// The ranking page beyond its first view: the amount chart, the customer ranking and the
// breakdown of its top row. Returns the number of pictures that failed.
int saveRankingViews(MainWindow &main, const QDir &out)
{
    main.handleToolbarButton(7);
    main.jobs().waitForIdle(120000);
    auto *analysis = main.findChild<QTabWidget *>(QStringLiteral("选择夹_排行榜统计"));
    auto *rankings = main.findChild<QTabWidget *>(QStringLiteral("选择夹_销量排行榜"));
    if (!analysis || !rankings)
        return 0;
    int failures = 0;
    const auto take = [&](const QString &name) {
        main.jobs().waitForIdle(120000);
        settle(200);
        failures += save(&main, out.filePath(name)) ? 0 : 1;
    };
    analysis->setCurrentIndex(1);
    take(QStringLiteral("09-鞋底排行榜-金额.png"));
    rankings->setCurrentIndex(1);
    take(QStringLiteral("09-鞋底排行榜-客户.png"));
    if (auto *customers = main.findChild<QAbstractItemView *>(QStringLiteral("超级列表框_客户销量排行榜"))) {
        const QModelIndex top = customers->model()->index(0, 1);
        if (top.isValid()) {
            customers->setCurrentIndex(top);
            emit customers->doubleClicked(top);
            take(QStringLiteral("09-鞋底排行榜-客户分析.png"));
        }
    }
    return failures;
}

} // namespace

bool screenshotModeRequested()
{
    return qEnvironmentVariableIsSet("ZELQUOR_SCREENSHOT_DIR");
}

int runScreenshotMode(QApplication &app, ShellServices &services, std::vector<MainWindowInstaller> features)
{
    const QString outFolder = qEnvironmentVariable("ZELQUOR_SCREENSHOT_DIR");
    const QString account = qEnvironmentVariable("ZELQUOR_SCREENSHOT_ACCOUNT");
    const QString password = qEnvironmentVariable("ZELQUOR_SCREENSHOT_PASSWORD");
    if (!QDir().mkpath(outFolder) || account.isEmpty()) {
        std::fprintf(stderr, "screenshot: needs ZELQUOR_SCREENSHOT_DIR and ZELQUOR_SCREENSHOT_ACCOUNT\n");
        return 2;
    }
    const QDir out(outFolder);

    HeadlessPrompter prompter;
    ShellServices shot{services.paths, services.session, prompter, services.timing, services.kdfCost,
                       services.exitProgram, [](const QUrl &) {}, services.maker};
    shot.timing.loginFadeOutStepUs = 0;
    shot.timing.mainWindowFadeInStepUs = 0;

    ShellWindows windows(shot, std::move(features));
    LoginWindow *login = windows.showLoginWindow();
    settle(300);
    int failures = save(login, out.filePath(QStringLiteral("00-登录.png"))) ? 0 : 1;

    login->findChild<QComboBox *>(QStringLiteral("_启动窗口_登录选择夹_组合框_帐号"))->setEditText(account);
    login->findChild<QLineEdit *>(QStringLiteral("_启动窗口_登录选择夹_编辑框_密码"))->setText(password);
    login->logIn();
    MainWindow *main = windows.mainWindow();
    if (!main || !main->isVisible()) {
        std::fprintf(stderr, "screenshot: the login did not reach the main window\n");
        return 1;
    }
    main->jobs().waitForIdle(120000);
    settle(500);

    for (int page = 0; page < MainPageCount; ++page) {
        const int button = toolbarButtonFor(page);
        if (button >= 0)
            main->handleToolbarButton(button);
        else
            main->mainTab()->setCurrentIndex(page);
        main->jobs().waitForIdle(120000);
        if (page == pageIndex(MainPage::Statistics))
            pickFirstStatisticsYear(*main);
        settle(200);
        const QString name = QStringLiteral("%1-%2.png").arg(page + 1, 2, 10, QLatin1Char('0')).arg(mainPageTitle(page));
        failures += save(main, out.filePath(name)) ? 0 : 1;
    }
    failures += saveRankingViews(*main, out);
    failures += shootPrinting(*main, out);
    Q_UNUSED(app);
    return failures == 0 ? 0 : 1;
}
