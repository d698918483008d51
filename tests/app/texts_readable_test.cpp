// Opens the ledger's main window as a user meets it (a new, empty account, an account with data
// and one with long party names and 15-digit quantities and amounts), shows every page and every
// floating panel at 1360 x 768 in the bundled CJK font, and fails when a shown text or figure
// cannot be read whole or a list's last row, last column or scroll bar lies hidden. It walks
// whatever the installed features built, so panels added later are checked without changes here.

#include "app/main_window_features.h"
#include "common/store/session_state.h"
#include "common/ui/skin.h"
#include "common/ui/testing/scripted_prompter.h"
#include "common/ui/testing/text_fit_check.h"
#include "shell/core/account_setup.h"
#include "shell/core/toolbar_actions.h"
#include "shell/ui/main_window.h"
#include "tools/demo/demo_account.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

class TextsReadableTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPageAndPanel_data();
    void everyPageAndPanel();
};

void TextsReadableTest::initTestCase()
{
    // The metrics must be those of the font the ledger uses, not of a fallback.
    QCOMPARE(QFontInfo(QApplication::font()).family(), skinFont().family());
}

void TextsReadableTest::everyPageAndPanel_data()
{
    QTest::addColumn<int>("sales");
    QTest::addColumn<bool>("largeFigures");
    QTest::newRow("new account") << -1 << false;
    QTest::newRow("account with data") << 300 << false;
    QTest::newRow("account with long names and figures") << 300 << true;
}

namespace {

QStringList tagged(const QString &where, const QStringList &faults)
{
    QStringList tagged;
    for (const QString &fault : faults)
        tagged << where + QStringLiteral(": ") + fault;
    return tagged;
}

// The page's own button when it has one, so that the page fills as a click fills it.
void showPage(MainWindow &window, int page)
{
    for (int button = 0; button < ToolbarButtonCount; ++button) {
        const ToolbarAction action = toolbarAction(button);
        const bool harmless = action.followUp != ToolbarAction::FollowUp::Lock
                              && action.followUp != ToolbarAction::FollowUp::Quit;
        if (action.page == page && harmless) {
            window.handleToolbarButton(button);
            return;
        }
    }
    window.mainTab()->setCurrentIndex(page);
}

// Fills what a page shows only after a choice: the whole list selected on the ledger pages (the
// selection figures), the first year on the statistics page. Gives the faults of the views that
// a choice opens beyond the page itself: the customer ranking and the breakdowns of the top
// rows of both rankings.
QStringList fillAndCheckChoices(MainWindow &window, int page)
{
    const auto faultsOf = [&](const QString &where) {
        QCoreApplication::processEvents();
        return tagged(where, unreadableTexts(&window) + unreadableLists(&window));
    };
    QStringList faults;
    if (page == pageIndex(MainPage::Purchase) || page == pageIndex(MainPage::Sales)) {
        const QString list = page == pageIndex(MainPage::Sales) ? QStringLiteral("超级列表框_销售管理")
                                                                : QStringLiteral("超级列表框_进货管理");
        if (auto *view = window.findChild<QAbstractItemView *>(list)) {
            view->selectAll();
            faults += faultsOf(window.mainTab()->tabText(page) + QStringLiteral(" 全选"));
        }
    }
    if (page == pageIndex(MainPage::Statistics)) {
        auto *years = window.findChild<QComboBox *>(QStringLiteral("组合框_数据统计_金额统计_年份"));
        if (years && years->count() > 0 && years->currentIndex() < 0) {
            years->setCurrentIndex(0);
            emit years->activated(0);
            window.jobs().waitForIdle(20000);
            faults += faultsOf(window.mainTab()->tabText(page) + QStringLiteral(" ") + years->currentText());
        }
    }
    auto *rankings = window.findChild<QTabWidget *>(QStringLiteral("选择夹_销量排行榜"));
    if (page == pageIndex(MainPage::SalesRanking) && rankings) {
        for (const QString &list : {QStringLiteral("超级列表框_鞋底销量排行榜"), QStringLiteral("超级列表框_客户销量排行榜")}) {
            auto *view = window.findChild<QAbstractItemView *>(list);
            rankings->setCurrentIndex(list.contains(QStringLiteral("客户")) ? 1 : 0);
            window.jobs().waitForIdle(20000);
            faults += faultsOf(list);
            if (!view || view->model()->rowCount() == 0)
                continue;
            const QModelIndex top = view->model()->index(0, 1);
            view->setCurrentIndex(top);
            emit view->doubleClicked(top);
            window.jobs().waitForIdle(20000);
            faults += faultsOf(list + QStringLiteral(" 分析"));
        }
        rankings->setCurrentIndex(0);
    }
    return faults;
}

} // namespace

void TextsReadableTest::everyPageAndPanel()
{
    QFETCH(int, sales);
    QFETCH(bool, largeFigures);
    QTemporaryDir root;
    const Paths paths(root.path());
    const QString name = QStringLiteral("帐号");
    const QString password = QStringLiteral("口令");
    QVERIFY(QDir().mkpath(paths.dataRoot()));
    if (sales < 0) {
        QVERIFY(initializeAccount(paths, *paths.accountFolder(name), password, KdfCost::minimal()).ok);
    } else {
        DemoAccountOptions options;
        options.dataRoot = paths.dataRoot();
        options.accountName = name;
        options.password = password;
        options.salesRecords = sales;
        options.purchaseRecords = sales / 4;
        options.kdfCost = KdfCost::minimal();
        options.largeFigures = largeFigures;
        QCOMPARE(writeDemoAccount(options), QString());
    }

    SessionState session;
    session.currentAccountFolder = *paths.accountFolder(name);
    ScriptedPrompter prompter;
    ShellServices services{paths, session, prompter, UiTiming::instant(), KdfCost::minimal(),
                           [](int) {}, [](const QUrl &) {}, makerContact()};
    auto opened = Account::open(session.currentAccountFolder, password);
    QVERIFY(opened.account);
    MainWindow window(services, std::move(opened.account), mainWindowFeatures());
    window.prepareMainWindow();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.jobs().waitForIdle(20000));
    QCOMPARE(window.size(), QSize(1360, 768));

    QStringList faults;
    for (int page = 0; page < window.mainTab()->count(); ++page) {
        showPage(window, page);
        QVERIFY(window.jobs().waitForIdle(20000));
        QCoreApplication::processEvents();
        faults += tagged(window.mainTab()->tabText(page), unreadableTexts(&window) + unreadableLists(&window));
        faults += fillAndCheckChoices(window, page);
    }

    if (largeFigures) {
        // The long figures and names did reach the controls checked above.
        const auto longest = [&](const QString &name) { return window.findChild<QLabel *>(name)->text().size(); };
        QVERIFY(longest(QStringLiteral("标签_销售管理_数量总计")) >= 15);
        QVERIFY(longest(QStringLiteral("标签_销售管理_选中金额")) >= 15);
        QVERIFY(longest(QStringLiteral("标签_进货管理_选中数量")) >= 15);
        QVERIFY(longest(QStringLiteral("标签_统计_常年")) >= 15);
        QVERIFY(longest(QStringLiteral("标签_统计_六月")) >= 15);
        const QAbstractItemModel *customers =
            window.findChild<QAbstractItemView *>(QStringLiteral("超级列表框_客户销量排行榜"))->model();
        QVERIFY(customers->index(0, 1).data().toString().size() >= 20);
        QVERIFY(customers->index(0, 3).data().toString().size() >= 15);
    }

    // The panels that F3 and F4 open, through their own opening routines.
    for (const MainPage page : {MainPage::Purchase, MainPage::Sales}) {
        for (const Hotkey key : {Hotkey::F3, Hotkey::F4}) {
            showPage(window, pageIndex(page));
            window.handleGlobalHotkey(key);
            QVERIFY(window.jobs().waitForIdle(20000));
            QCoreApplication::processEvents();
            faults += tagged(window.mainTab()->tabText(pageIndex(page)) + (key == Hotkey::F3 ? QStringLiteral(" F3") : QStringLiteral(" F4")),
                              unreadableTexts(&window));
        }
    }

    // Every other floating panel, shown where it lies: whatever a feature adds is checked too.
    for (QWidget *panel : window.findChildren<QWidget *>()) {
        if (!panel->objectName().startsWith(QStringLiteral("外形框_")) || panel->isVisible())
            continue;
        if (!panel->parentWidget()->isVisible()) // on a page that is not shown
            continue;
        panel->show();
        panel->raise();
        QCoreApplication::processEvents();
        faults += tagged(panel->objectName(), unreadableTexts(panel));
        panel->hide();
    }
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != &window && top->isVisible())
            faults += tagged(top->windowTitle(), unreadableTexts(top));
    }

    faults.removeDuplicates();
    for (const QString &fault : faults)
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts cannot be read whole").arg(faults.size())));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    attachSkin(app);
    TextsReadableTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "texts_readable_test.moc"
