#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "ledgers/core/directory_entry_key.h"
#include "ledgers/ui/directory_menu.h"
#include "ledgers/ui/directory_page.h"
#include "tests/ledgers/ledger_test_account.h"
#include "tests/ledgers/ui/ledger_window_fixture.h"

#include <QAction>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// 60 customers (more than the list shows at once) and two suppliers, each with a sale or a
// purchase.
struct Fixture : LedgerWindowFixture {
    bool fill() override
    {
        std::vector<DirectoryEntryRow> customers;
        for (int i = 1; i <= 60; ++i)
            customers.push_back({u"客户%1"_s.arg(i), u"底"_s, u"5"_s, u"双"_s, u"1%1"_s.arg(i), QString::number(i)});
        return data.appendDirectoryEntries(TableId::SalesDirectory, customers)
            && data.appendDirectoryEntries(TableId::PurchaseDirectory,
                                           {{u"丙"_s, u"料"_s, u"8"_s, u"kg"_s, u"777"_s, u"1"_s},
                                            {u"丁"_s, u"胶"_s, u"9"_s, u"kg"_s, u"888"_s, u"2"_s}})
            && data.addSale(QDate(2024, 3, 5), u"客户1"_s, u"1"_s, u"5"_s, u"1"_s, {},
                            LedgerTestAccount::keyTexts({u"客户1"_s, u"底"_s, u"5"_s, u"双"_s, u"11"_s}));
    }
};

// The menu as text, top to bottom: "-" for a separator, "name>" before the entries of a
// sub-menu and "<" after them.
QStringList menuOutline(const QMenu *menu)
{
    QStringList outline;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            outline << u"-"_s;
        } else if (action->menu()) {
            outline << action->text() + u'>';
            outline << menuOutline(action->menu());
            outline << u"<"_s;
        } else {
            outline << action->text();
        }
    }
    return outline;
}

// The enabled state of every entry by its outline text (sub-menus by their own text).
QMap<QString, bool> enabledEntries(const QMenu *menu)
{
    QMap<QString, bool> enabled;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        enabled.insert(action->text(), action->isEnabled());
    }
    return enabled;
}

void sendMouse(QWidget *viewport, QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

QPoint cellCentre(const ListView *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

} // namespace

class DirectoryMenusTest : public QObject {
    Q_OBJECT

private slots:
    void bothMenusHoldEveryEntryInOrder()
    {
        Fixture f;
        QVERIFY(f.open());
        QCOMPARE(menuOutline(f.customers().menu()),
                 QStringList({u"刷新"_s, u"添加销售商"_s, u"添加销售单"_s, u"删除"_s, u"-"_s, u"修改"_s,
                              u"合并数据（数据迁移）"_s, u"空白销售商>"_s, u"查看"_s, u"删除"_s, u"<"_s, u"-"_s,
                              u"显示项>"_s, u"显示该厂商的所有数据"_s, u"显示该联系方式的所有数据"_s, u"<"_s, u"-"_s,
                              u"打印本页"_s, u"导出到EXCEL"_s}));
        QCOMPARE(menuOutline(f.suppliers().menu()),
                 QStringList({u"刷新"_s, u"添加进货商"_s, u"添加进货单"_s, u"删除"_s, u"-"_s, u"修改"_s,
                              u"合并数据（数据迁移）"_s, u"删除空白进货商"_s, u"-"_s, u"显示项>"_s,
                              u"显示该厂商的所有数据"_s, u"显示该联系方式的所有数据"_s, u"<"_s, u"-"_s, u"打印本页"_s,
                              u"导出到EXCEL"_s}));
        QCOMPARE(f.customers().menu()->objectName(), u"销售商");
        QCOMPARE(f.suppliers().menu()->objectName(), u"进货商");
    }

    // A right click prepares the menu: the row entries follow the selection, 打印本页 and
    // 导出到EXCEL follow whether printing and export are installed, the rest is always there.
    void rightClickEnablesTheEntriesAsTheSelectionAllows()
    {
        Fixture f;
        QVERIFY(f.open());
        int printed = 0;
        int exported = 0;
        for (DirectoryPage *page : {&f.customers(), &f.suppliers()}) {
            DirectoryMenu *menu = page->menu();
            const QStringList always = page->side() == LedgerSide::Sales
                ? QStringList{u"刷新"_s, u"添加销售商"_s, u"添加销售单"_s, u"空白销售商"_s}
                : QStringList{u"刷新"_s, u"添加进货商"_s, u"添加进货单"_s, u"删除空白进货商"_s};
            const QStringList withRow{u"删除"_s, u"修改"_s, u"合并数据（数据迁移）"_s, u"显示项"_s};

            struct Case {
                bool selected;
                bool hooks;
            };
            for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
                page->list()->clearSelection();
                if (c.selected)
                    page->list()->selectRow(1);
                page->printPageRequested = c.hooks ? std::function<void()>([&printed] { ++printed; }) : nullptr;
                page->exportRequested = c.hooks ? std::function<void()>([&exported] { ++exported; }) : nullptr;
                emit page->list()->customContextMenuRequested(QPoint(2, 2));
                const QMap<QString, bool> enabled = enabledEntries(menu);
                menu->hide();
                for (const QString &entry : always)
                    QVERIFY2(enabled.value(entry), qPrintable(entry));
                for (const QString &entry : withRow)
                    QCOMPARE(enabled.value(entry), c.selected);
                QCOMPARE(enabled.value(u"打印本页"_s), c.hooks);
                QCOMPARE(enabled.value(u"导出到EXCEL"_s), c.hooks);
            }
            menu->printPageAction()->trigger();
            menu->exportAction()->trigger();
        }
        QCOMPARE(printed, 2);
        QCOMPARE(exported, 2);
    }

    // Delete asks to delete the selected entry (the menu's 删除 does the same); without a
    // selected row it does nothing.
    void deleteKeyDeletesTheSelectedEntryOnly()
    {
        Fixture f;
        QVERIFY(f.open());
        for (DirectoryPage *page : {&f.customers(), &f.suppliers()}) {
            ListView *list = page->list();
            list->clearSelection();
            QTest::keyClick(list, Qt::Key_Delete);
            QVERIFY(f.prompter.calls().empty());

            list->selectRow(1);
            f.prompter.answerQuestion(false);
            QTest::keyClick(list, Qt::Key_Delete);
            QCOMPARE(f.prompter.calls().size(), std::size_t(1));
            QCOMPARE(f.prompter.calls()[0].title, u"警告");
            f.prompter.answerQuestion(false);
            emit list->customContextMenuRequested(QPoint(2, 2));
            page->menu()->hide();
            page->menu()->deleteEntryAction()->trigger();
            QCOMPARE(f.prompter.calls().size(), std::size_t(2));
            QVERIFY(f.prompter.problems().isEmpty());
            f.prompter.clearCalls();
        }
        QCOMPARE(f.customers().model()->rowCount(), 60);
    }

    void dragScrollsOneLinePerMoveTowardThePressedRow()
    {
        Fixture f;
        QVERIFY(f.open(Fixture::Shown::Active));
        f.window->handleToolbarButton(1);
        ListView *list = f.customers().list();
        QWidget *viewport = list->viewport();
        QScrollBar *bar = list->verticalScrollBar();
        QVERIFY(bar->maximum() > 25);
        bar->setValue(20);
        list->selectRow(27);

        // Pressed on the 6th visible row (row 25); the pointer goes up three rows and stays.
        const QPoint pressed = cellCentre(list, 25);
        const QPoint threeUp = cellCentre(list, 22);
        sendMouse(viewport, QEvent::MouseButtonPress, pressed, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(f.customers().dragScroll().isActive());
        QCOMPARE(f.customers().dragScroll().anchor(), 25);
        const int expected[] = {21, 22, 23, 23}; // the pressed row comes back under the pointer
        for (const int value : expected) {
            sendMouse(viewport, QEvent::MouseMove, threeUp, Qt::NoButton, Qt::LeftButton);
            QCOMPARE(bar->value(), value);
        }
        // Below the anchor the list scrolls back, one line per move.
        const QPoint below = cellCentre(list, 27);
        sendMouse(viewport, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(bar->value(), 22);
        // Outside the list nothing scrolls.
        sendMouse(viewport, QEvent::MouseMove, QPoint(5, -40), Qt::NoButton, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, QPoint(5, viewport->height() + 40), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(bar->value(), 22);
        // The pressed row is the selected one, whatever passed under the pointer.
        QCOMPARE(f.customers().currentRow(), 25);

        // The release (anywhere) ends the drag; later moves scroll nothing.
        sendMouse(viewport, QEvent::MouseButtonRelease, QPoint(5, -300), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!f.customers().dragScroll().isActive());
        sendMouse(viewport, QEvent::MouseMove, cellCentre(list, 22), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(bar->value(), 22);
    }

    void pressBesideTheRowsOrBeforeRegistrationStartsNoDrag()
    {
        Fixture f;
        QVERIFY(f.open(Fixture::Shown::Active));
        f.window->handleToolbarButton(0);
        // The supplier list's two rows leave empty space below them.
        ListView *suppliers = f.suppliers().list();
        sendMouse(suppliers->viewport(), QEvent::MouseButtonPress, QPoint(10, suppliers->viewport()->height() - 5),
                  Qt::LeftButton, Qt::LeftButton);
        QVERIFY(!f.suppliers().dragScroll().isActive());
        sendMouse(suppliers->viewport(), QEvent::MouseButtonRelease, QPoint(10, 5), Qt::LeftButton, Qt::NoButton);
        // A right press starts nothing either.
        sendMouse(suppliers->viewport(), QEvent::MouseButtonPress, cellCentre(suppliers, 1), Qt::RightButton,
                  Qt::RightButton);
        QVERIFY(!f.suppliers().dragScroll().isActive());

        // A window whose account data was never loaded has not registered its lists.
        Fixture unloaded;
        QVERIFY(unloaded.create());
        QVERIFY(unloaded.showActive());
        unloaded.window->handleToolbarButton(1);
        unloaded.customers().load(true);
        QVERIFY(unloaded.settle());
        ListView *list = unloaded.customers().list();
        QCOMPARE(list->model()->rowCount(), 60);
        sendMouse(list->viewport(), QEvent::MouseButtonPress, cellCentre(list, 1), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(!unloaded.customers().dragScroll().isActive());
    }
};

QTEST_MAIN(DirectoryMenusTest)
#include "directory_menus_test.moc"
