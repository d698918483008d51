#include "tools/screenshot/app/screenshot_lists.h"

#include "shell/core/main_pages.h"
#include "shell/ui/main_window.h"
#include "tools/screenshot/app/screenshot_support.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct ListPage {
    MainPage page;
    QString word; // 进货 or 销售, as the pictures are named
    QString list; // the list's object name, which also starts its buttons' names
    QString advancedPanel;
};

// Clicks the 取消 button of the visible panel `name`; false when there is no such panel.
bool cancelPanel(MainWindow &main, const QString &name)
{
    auto *panel = main.findChild<QWidget *>(name);
    if (!panel || !panel->isVisible())
        return false;
    for (QPushButton *button : panel->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("取消") && button->isVisible()) {
            button->click();
            settle(100);
            return true;
        }
    }
    return false;
}

int shootMenuAndBatchDate(MainWindow &main, const QDir &out, const ListPage &page)
{
    auto *list = main.findChild<QAbstractItemView *>(u"超级列表框_"_s + page.list);
    if (!list || list->model()->rowCount() < 3) {
        std::fprintf(stderr, "screenshot: no %s list with three rows\n", qPrintable(page.list));
        return 0;
    }
    list->clearSelection();
    for (int row = 0; row < 3; ++row)
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    list->scrollToTop();
    settle(100);

    // The menu may run its own event loop: the picture is taken from inside it.
    int failures = 0;
    bool shown = false;
    QTimer::singleShot(300, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shown = true;
        failures += savePicture(menu, out, u"12-"_s + page.word + u"-菜单"_s) ? 0 : 1;
        QAction *batchDate = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text().trimmed() == QStringLiteral("批量修改日期"))
                batchDate = action;
        }
        menu->close();
        if (batchDate && batchDate->isEnabled())
            batchDate->trigger();
    });
    const QPoint at = list->visualRect(list->model()->index(1, 1)).center();
    emit list->customContextMenuRequested(at);
    settle(500);
    if (!shown) {
        std::fprintf(stderr, "screenshot: the %s menu did not open\n", qPrintable(page.list));
        return failures + 1;
    }
    if (auto *panel = main.findChild<QWidget *>(QStringLiteral("外形框_批量修改日期")); panel && panel->isVisible()) {
        failures += savePicture(&main, out, u"12-"_s + page.word + u"-批量修改日期"_s) ? 0 : 1;
        cancelPanel(main, QStringLiteral("外形框_批量修改日期"));
    }
    list->clearSelection();
    return failures;
}

int shootFilterPanel(MainWindow &main, const QDir &out, const ListPage &page, const QString &button,
                     const QString &panel, const QString &picture)
{
    auto *opener = main.findChild<QPushButton *>(u"按钮_"_s + page.list + u'_' + button);
    if (!opener) {
        std::fprintf(stderr, "screenshot: no %s button on the %s page\n", qPrintable(button), qPrintable(page.word));
        return 1;
    }
    opener->click();
    settle(300);
    const int failures = savePicture(&main, out, picture) ? 0 : 1;
    if (!cancelPanel(main, panel)) {
        std::fprintf(stderr, "screenshot: %s did not open\n", qPrintable(panel));
        return failures + 1;
    }
    return failures;
}

} // namespace

int shootDetailListPanels(MainWindow &main, const QDir &out)
{
    const ListPage pages[] = {
        {MainPage::Purchase, QStringLiteral("进货"), QStringLiteral("进货管理"), QStringLiteral("外形框_高级进货筛选框")},
        {MainPage::Sales, QStringLiteral("销售"), QStringLiteral("销售管理"), QStringLiteral("外形框_高级销售筛选框")},
    };
    int failures = 0;
    for (const ListPage &page : pages) {
        showPage(main, pageIndex(page.page));
        failures += shootMenuAndBatchDate(main, out, page);
        failures += shootFilterPanel(main, out, page, QStringLiteral("高级筛选"), page.advancedPanel,
                                     u"13-"_s + page.word + u"-高级筛选"_s);
        failures += shootFilterPanel(main, out, page, QStringLiteral("指定时间筛选"), QStringLiteral("外形框_鞋底排行榜"),
                                     u"13-"_s + page.word + u"-指定时间筛选"_s);
    }
    return failures;
}

int shootDirectoryMenus(MainWindow &main, const QDir &out)
{
    struct Directory {
        MainPage page;
        QString list;
        QString menu;
    };
    int failures = 0;
    for (const Directory &directory : {Directory{MainPage::Purchase, u"超级列表框_进货目录"_s, u"进货商"_s},
                                       Directory{MainPage::Sales, u"超级列表框_销售目录"_s, u"销售商"_s}}) {
        showPage(main, pageIndex(directory.page));
        auto *list = main.findChild<QAbstractItemView *>(directory.list);
        auto *menu = main.findChild<QMenu *>(directory.menu);
        if (!list || !menu)
            continue;
        if (list->model()->rowCount() > 0)
            list->setCurrentIndex(list->model()->index(0, 0));
        emit list->customContextMenuRequested(QPoint(40, 40));
        settle(300);
        failures += savePicture(menu, out, u"21-%1菜单"_s.arg(directory.menu)) ? 0 : 1;
        menu->hide();
    }
    return failures;
}
