// The check behind the readable-texts test: it must see a figure cut by its label, a list whose
// foot lies under a panel stacked over one of its ancestors or outside its page, a header cut
// by its section and a figure cut by its column, and nothing in a list that shows whole.

#include "common/ui/skin.h"
#include "common/ui/testing/text_fit_check.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

class TextFitCheckTest : public QObject {
    Q_OBJECT

private slots:
    void aFigureWiderThanItsLabelIsCut();
    void aListUnderAPanelOrOutsideItsPageIsHidden();
    void cutHeadersAndFiguresOfAListAreFound();
};

namespace {

bool mentions(const QStringList &faults, const QString &words)
{
    for (const QString &fault : faults) {
        if (fault.contains(words))
            return true;
    }
    return false;
}

// A page holding a list of a name and two figures, as the ranking page does.
struct ListPage {
    QWidget window;
    QWidget *tab = new QWidget(&window); // stands for a tab control: the list's ancestor
    QTableView *list = new QTableView(tab);
    QStandardItemModel model{3, 3};

    ListPage()
    {
        window.resize(600, 400);
        tab->setGeometry(10, 10, 400, 300);
        list->setObjectName(QStringLiteral("列表"));
        model.setHorizontalHeaderLabels({QStringLiteral("厂商地址"), QStringLiteral("销售数量"), QStringLiteral("销售金额")});
        for (int row = 0; row < 3; ++row) {
            model.setItem(row, 0, new QStandardItem(QStringLiteral("温州华辰鞋业")));
            model.setItem(row, 1, new QStandardItem(QStringLiteral("123456789012345")));
            model.setItem(row, 2, new QStandardItem(QStringLiteral("1049382706604932")));
        }
        list->setModel(&model);
        list->setGeometry(0, 0, 400, 200);
        list->resizeColumnsToContents();
        window.show();
    }
};

} // namespace

void TextFitCheckTest::aFigureWiderThanItsLabelIsCut()
{
    QWidget window;
    window.resize(300, 100);
    auto *figure = new QLabel(QStringLiteral("1049382706604932"), &window);
    figure->setObjectName(QStringLiteral("标签_金额"));
    figure->setGeometry(0, 0, 76, 22);
    window.show();
    QVERIFY(mentions(unreadableTexts(&window), QStringLiteral("标签_金额 \"1049382706604932\": needs")));
    figure->resize(figure->sizeHint().width(), 22);
    const QStringList faults = unreadableTexts(&window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TextFitCheckTest::aListUnderAPanelOrOutsideItsPageIsHidden()
{
    ListPage page;
    QCOMPARE(unreadableLists(&page.window), QStringList());

    // A panel beside the list's ancestor, stacked above it, over the list's foot.
    auto *panel = new QFrame(&page.window);
    panel->setObjectName(QStringLiteral("日期面板"));
    panel->setGeometry(10, 190, 400, 76);
    panel->show();
    QVERIFY(mentions(unreadableLists(&page.window), QStringLiteral("列表 \"\": covered by 日期面板")));
    panel->move(10, 220); // below the list's foot
    QCOMPARE(unreadableLists(&page.window), QStringList());

    // The list reaches under its page's bottom edge.
    page.list->resize(400, 320);
    QVERIFY(mentions(unreadableLists(&page.window), QStringLiteral("列表 \"\": cut off by")));
}

void TextFitCheckTest::cutHeadersAndFiguresOfAListAreFound()
{
    ListPage page;
    page.list->setColumnWidth(1, 40); // "销售" of 销售数量, and "1234…"
    const QStringList faults = unreadableLists(&page.window);
    QVERIFY(mentions(faults, QStringLiteral("列表 \"销售数量\": header needs")));
    QVERIFY(mentions(faults, QStringLiteral("列表 \"123456789012345\": figure in row 0, column 1 needs")));
    QVERIFY(!mentions(faults, QStringLiteral("column 2")));

    // A name cut by its column is no figure; columns beyond the list's edge scroll into view.
    page.list->resizeColumnsToContents();
    page.list->setColumnWidth(0, page.list->horizontalHeader()->sectionSizeHint(0));
    QVERIFY(page.list->columnWidth(0) < static_cast<QAbstractItemView *>(page.list)->sizeHintForColumn(0));
    page.list->resize(150, 200);
    QCOMPARE(unreadableLists(&page.window), QStringList());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    attachSkin(app);
    TextFitCheckTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "text_fit_check_test.moc"
