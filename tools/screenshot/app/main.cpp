// zelquor-screenshot --root DIR --account NAME --password PW --out DIR [--create]
// Logs in to an account under DIR/Zelquor软件/Zelquor进销存 as a user would, and writes PNGs of the
// login window, of every page of the main window, of the panels that F3 and F4 open on the
// purchase and sales pages, of the sales list's cell editors open, of one question box, of an
// export and its refused-name message, of a backup and a restore for viewing, and of the lock
// screen and the screen after typing the password there, then ends. With --create a missing
// account is created empty first (a new user's first look). Prompts the program makes meanwhile
// are not shown but written to standard error and cancelled, except where the run answers them.

#include "app/ledger_application.h"
#include "app/main_window_features.h"
#include "common/store/session_state.h"
#include "common/ui/dialog_prompter.h"
#include "shell/core/account_setup.h"
#include "shell/core/main_pages.h"
#include "shell/core/toolbar_actions.h"
#include "shell/ui/login_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/shell_windows.h"
#include "tools/screenshot/app/headless_prompter.h"
#include "tools/screenshot/app/screenshot_lists.h"
#include "tools/screenshot/app/screenshot_printing.h"
#include "tools/screenshot/app/screenshot_shell.h"
#include "tools/screenshot/app/screenshot_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableView>

#include <cstdio>

namespace {

class Shooter {
public:
    explicit Shooter(const QString &folder) : m_out(folder) {}

    void save(QWidget *widget, const QString &name)
    {
        m_failures += savePicture(widget, m_out, name) ? 0 : 1;
    }
    void saveScreen(const QString &name)
    {
        m_failures += ::saveScreen(m_out, name) ? 0 : 1;
    }
    int failures() const { return m_failures; }

private:
    QDir m_out;
    int m_failures = 0;
};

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
    settle(200); // the chart lays itself out in the event loop
}

// The ranking page beyond its first view: the amount chart, the customer ranking and the
// breakdown of its top row.
void saveRankingViews(MainWindow &main, Shooter &shooter)
{
    main.handleToolbarButton(7);
    main.jobs().waitForIdle(120000);
    auto *analysis = main.findChild<QTabWidget *>(QStringLiteral("选择夹_排行榜统计"));
    auto *rankings = main.findChild<QTabWidget *>(QStringLiteral("选择夹_销量排行榜"));
    if (!analysis || !rankings)
        return;
    const auto take = [&](const QString &name) {
        main.jobs().waitForIdle(120000);
        settle(200);
        shooter.save(&main, name);
    };
    analysis->setCurrentIndex(1);
    take(QStringLiteral("09-鞋底排行榜-金额"));
    rankings->setCurrentIndex(1);
    take(QStringLiteral("09-鞋底排行榜-客户"));
    if (auto *customers = main.findChild<QAbstractItemView *>(QStringLiteral("超级列表框_客户销量排行榜"))) {
        const QModelIndex top = customers->model()->index(0, 1);
        if (top.isValid()) {
            customers->setCurrentIndex(top);
            emit customers->doubleClicked(top);
            take(QStringLiteral("09-鞋底排行榜-客户分析"));
        }
    }
}

// A double click on a cell of the sales list as the user makes it, in viewport coordinates.
void doubleClickCell(QAbstractItemView *list, const QPoint &at)
{
    QWidget *viewport = list->viewport();
    const QPoint global = viewport->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
}

// The sales list's in-place editors open over a size cell and over a date cell of a row in the
// middle of the visible rows.
void shootCellEditors(MainWindow &main, Shooter &shooter)
{
    if (main.hooks().closeSalesPagePanels)
        main.hooks().closeSalesPagePanels();
    showPage(main, pageIndex(MainPage::Sales));
    // The editors commit when they lose the focus, which only an active window moves.
    main.activateWindow();
    settle(200);
    auto *list = main.findChild<QTableView *>(QStringLiteral("超级列表框_销售管理"));
    if (!list || list->model()->rowCount() == 0)
        return;
    const int row = list->rowAt(list->viewport()->height() / 2);
    // A size cell in view, one with a figure when the row has one there.
    int sizeColumn = -1;
    int firstVisible = -1;
    for (int column = 4; column <= 40 && sizeColumn < 0; ++column) {
        const int left = list->columnViewportPosition(column);
        if (list->columnWidth(column) <= 0 || left < 0 || left >= list->viewport()->width())
            continue;
        if (firstVisible < 0)
            firstVisible = column;
        if (!list->model()->index(row, column).data().toString().isEmpty())
            sizeColumn = column;
    }
    if (sizeColumn < 0)
        sizeColumn = firstVisible;
    const auto edit = [&](int column, const QString &name) {
        if (column < 0)
            return;
        doubleClickCell(list, list->visualRect(list->model()->index(row, column)).center());
        settle(200);
        shooter.save(&main, name);
        list->setFocus(); // commits the unchanged text
        main.jobs().waitForIdle(120000);
    };
    edit(sizeColumn, QStringLiteral("15-销售-单元格编辑"));
    edit(0, QStringLiteral("15-销售-日期编辑"));
}

// A question box of the running program, as the user sees it: its picture, then 取消.
bool shootQuestionBox(const QDir &out)
{
    return savePromptBox(
        out, QStringLiteral("20-提问框"),
        [] {
            DialogPrompter real;
            real.question(QStringLiteral("提示"), QStringLiteral("确定要删除选中的记录吗？"));
        },
        QStringLiteral("取消"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpLedgerApplication(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes pictures of the windows of Zelquor进销存."));
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("Drive root that holds Zelquor软件."), QStringLiteral("DIR"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("Account name."), QStringLiteral("NAME"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Account password."), QStringLiteral("PW"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("DIR"));
    const QCommandLineOption create(QStringLiteral("create"), QStringLiteral("Create the account empty when it is missing."));
    parser.addOptions({root, account, password, out, create});
    parser.process(app);
    if (!parser.isSet(root) || !parser.isSet(account) || !parser.isSet(password) || !parser.isSet(out)
        || !QDir().mkpath(parser.value(out))) {
        std::fprintf(stderr, "zelquor-screenshot: --root, --account, --password and --out are required\n");
        return 2;
    }

    SessionState session;
    HeadlessPrompter prompter;
    UiTiming timing;
    timing.loginFadeOutStepUs = 0;
    timing.mainWindowFadeInStepUs = 0;
    ShellServices services{Paths(parser.value(root)), session, prompter, timing, KdfCost::standard(),
                           [](int) {}, [](const QUrl &) {}, makerContact(), loginEarlyWork};

    const auto folder = services.paths.accountFolder(parser.value(account));
    if (!folder) {
        std::fprintf(stderr, "zelquor-screenshot: not a plain account name\n");
        return 2;
    }
    if (parser.isSet(create) && !QDir(*folder).exists()
        && !initializeAccount(services.paths, *folder, parser.value(password), KdfCost::minimal()).ok) {
        std::fprintf(stderr, "zelquor-screenshot: cannot create the account\n");
        return 1;
    }

    Shooter shooter(parser.value(out));
    ShellWindows windows(services, mainWindowFeatures());
    LoginWindow *login = windows.showLoginWindow();
    settle(300);
    shooter.save(login, QStringLiteral("00-登录"));

    login->findChild<QComboBox *>(QStringLiteral("_启动窗口_登录选择夹_组合框_帐号"))->setEditText(parser.value(account));
    login->findChild<QLineEdit *>(QStringLiteral("_启动窗口_登录选择夹_编辑框_密码"))->setText(parser.value(password));
    login->logIn();
    MainWindow *main = windows.mainWindow();
    if (!main || !main->isVisible()) {
        std::fprintf(stderr, "zelquor-screenshot: the login did not reach the main window\n");
        return 1;
    }
    main->jobs().waitForIdle(120000);
    settle(500);
    shooter.saveScreen(QStringLiteral("01-屏幕"));

    for (int page = 0; page < MainPageCount; ++page) {
        showPage(*main, page);
        if (page == pageIndex(MainPage::Statistics))
            pickFirstStatisticsYear(*main);
        shooter.save(main, QStringLiteral("%1-%2").arg(page + 1, 2, 10, QLatin1Char('0')).arg(mainPageTitle(page)));
    }

    saveRankingViews(*main, shooter);
    const int printingFailures = shootPrinting(*main, QDir(parser.value(out)));
    const int listFailures = shootDetailListPanels(*main, QDir(parser.value(out)));

    // The floating panels of the two ledger pages, opened by their keys.
    for (const MainPage page : {MainPage::Purchase, MainPage::Sales}) {
        for (const Hotkey key : {Hotkey::F3, Hotkey::F4}) {
            if (main->hooks().closePurchasePagePanels)
                main->hooks().closePurchasePagePanels();
            if (main->hooks().closeSalesPagePanels)
                main->hooks().closeSalesPagePanels();
            showPage(*main, pageIndex(page));
            main->handleGlobalHotkey(key);
            main->jobs().waitForIdle(120000);
            settle(300);
            shooter.save(main, QStringLiteral("1%1-%2-%3")
                                   .arg(pageIndex(page))
                                   .arg(mainPageTitle(pageIndex(page)), key == Hotkey::F3 ? QStringLiteral("F3") : QStringLiteral("F4")));
        }
    }
    const int directoryFailures = shootDirectoryMenus(*main, QDir(parser.value(out)));
    shootCellEditors(*main, shooter);
    showPage(*main, pageIndex(MainPage::Sales));
    int shellFailures = shootQuestionBox(QDir(parser.value(out))) ? 0 : 1;
    shellFailures += shootExport(*main, prompter, QDir(parser.value(out)));
    shellFailures += shootBackupAndRestore(*main, prompter, QDir(parser.value(out)),
                                           QDir(parser.value(root)).filePath(QStringLiteral("截图备份")),
                                           parser.value(password));
    shellFailures += shootLockAndUnlock(*main, QDir(parser.value(out)), parser.value(password));
    return shooter.failures() + printingFailures + listFailures + directoryFailures + shellFailures == 0 ? 0 : 1;
}
