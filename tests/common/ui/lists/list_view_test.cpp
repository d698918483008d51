#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;

class ListViewTest : public QObject {
    Q_OBJECT

private:
    static RowStore rowsOf(const std::vector<QStringList> &rows, int columns = 3)
    {
        RowStore store(columns);
        for (const QStringList &row : rows)
            store.appendRow(row);
        return store;
    }

private slots:
    void colourFollowsTheStoresMode()
    {
        RowStoreModel model({u"甲"_s});
        model.setRows(rowsOf({{u"x"_s}}, 1));
        QSignalSpy changed(&model, &RowStoreModel::colourModeChanged);
        QCOMPARE(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
        model.setColourMode(ListColourMode::SubsetRed);
        QCOMPARE(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(changed.count(), 1);
        RowStore blue = rowsOf({{u"y"_s}}, 1);
        model.setRows(std::move(blue));
        QCOMPARE(model.colourMode(), ListColourMode::WholeTableBlue);
        QCOMPARE(changed.count(), 2);
    }

    // The model is usually the view's child and goes in QWidget's destructor, after ListView's:
    // its last signals must not reach the view then (nor a page listening to it, which may be
    // half destroyed itself).
    void destroyingTheViewSendsNoSelectionChange()
    {
        int changes = 0;
        {
            QObject listener;
            auto *view = new ListView;
            auto *model = new RowStoreModel({u"a"_s}, view);
            model->setRows(rowsOf({{u"x"_s}}, 1));
            view->setModel(model);
            view->selectRow(0);
            connect(view, &ListView::rowSelectionChanged, &listener, [&] { ++changes; });
            delete view;
        }
        QCOMPARE(changes, 0);
    }

    // Replacing the model leaves no connection to the old one behind.
    void anOldModelNoLongerReportsChanges()
    {
        RowStoreModel first({u"a"_s});
        RowStoreModel second({u"a"_s});
        ListView view;
        view.setModel(&first);
        view.setModel(&second);
        QSignalSpy changed(&view, &ListView::rowSelectionChanged);
        first.setRows(rowsOf({{u"x"_s}}, 1));
        QCOMPARE(changed.count(), 0);
        second.setRows(rowsOf({{u"x"_s}}, 1));
        QVERIFY(changed.count() >= 1);
    }

    // A sort moves texts only: what is selected stays at its position.
    void permutingKeepsTheSelectionAtItsPositions()
    {
        RowStoreModel model({u"a"_s, u"b"_s, u"c"_s});
        model.setRows(rowsOf({{u"0"_s}, {u"1"_s}, {u"2"_s}, {u"3"_s}}));
        ListView view;
        view.setModel(&model);
        view.selectRow(1);
        QVERIFY(model.permuteRows({3, 2, 1, 0}));
        QCOMPARE(model.rows().cell(1, 0), u"2");
        const std::vector<ListRowRange> ranges = view.selectedRowRanges();
        QCOMPARE(int(ranges.size()), 1);
        QCOMPARE(ranges[0].first, 1);
        QVERIFY(!model.permuteRows({0, 0, 1, 2}));
    }

    void selectedRangesAreAscendingAndMerged()
    {
        RowStoreModel model({u"a"_s, u"b"_s, u"c"_s});
        std::vector<QStringList> rows(10, QStringList{u"x"_s});
        model.setRows(rowsOf(rows));
        ListView view;
        view.setModel(&model);
        QSignalSpy changed(&view, &ListView::rowSelectionChanged);
        auto *selection = view.selectionModel();
        const auto rowsFrom = [&](int first, int last) {
            return QItemSelection(model.index(first, 0), model.index(last, 2));
        };
        selection->select(rowsFrom(6, 8), QItemSelectionModel::Select);
        selection->select(rowsFrom(0, 1), QItemSelectionModel::Select);
        selection->select(rowsFrom(2, 3), QItemSelectionModel::Select);
        QVERIFY(changed.count() >= 3);
        const std::vector<ListRowRange> ranges = view.selectedRowRanges();
        QCOMPARE(int(ranges.size()), 2);
        QCOMPARE(ranges[0].first, 0);
        QCOMPARE(ranges[0].last, 3);
        QCOMPARE(ranges[1].first, 6);
        QCOMPARE(ranges[1].last, 8);
        QCOMPARE(view.selectedRowCount(), 7);
    }

    // Fitting from candidates gives what Qt's own fitting gives when it measures every row.
    void fittingMatchesQtsOwnFitting()
    {
        const std::vector<QStringList> rows = {
            {u"2024年3月5日"_s, u"温州华辰鞋业有限公司"_s, u""_s},
            {u"2024年12月25日"_s, u"WWWW"_s, u""_s},
            {u"2024年1月1日"_s, u"iiii"_s, u""_s},
        };
        RowStoreModel model({u"时间日期"_s, u"厂商地址"_s, u"一个很长很长的列标题"_s});
        model.setRows(rowsOf(rows));
        ListView view;
        view.setModel(&model);
        view.resize(600, 300);
        view.fitColumns(measureColumnContent(model.rows()), false);
        for (int c = 0; c < 3; ++c) {
            const int ours = view.columnWidth(c);
            view.resizeColumnToContents(c);
            QCOMPARE(ours, view.columnWidth(c));
        }
    }

    // One wide text among many long narrow ones: the column shows it whole, as Qt's own fitting.
    void fittingFindsAShortWideText()
    {
        std::vector<QStringList> rows;
        for (int i = 0; i < 21; ++i)
            rows.push_back({u"iiiiiiiiiiiiiiiiiiii"_s + QString::number(i)});
        rows.push_back({u"WWWWWWWWWWWWWWW"_s});
        RowStoreModel model({u"备注"_s});
        model.setRows(rowsOf(rows));
        ListView view;
        view.setModel(&model);
        view.fitColumns(measureColumnContent(model.rows(), view.font()), false);
        const int ours = view.columnWidth(0);
        view.resizeColumnToContents(0);
        QCOMPARE(ours, view.columnWidth(0));
    }

    // An empty list shows its headers at their design widths; an added row is readable.
    void emptyListKeepsDesignWidthsAndAnAddedRowWidens()
    {
        RowStoreModel model({u"时间日期"_s, u"空列"_s, u"备注"_s});
        ListView view;
        view.setModel(&model);
        view.setDesignColumnWidths({80, 0, 60});
        view.fitColumns(measureColumnContent(model.rows()), true);
        QCOMPARE(view.columnWidth(0), 80);
        QVERIFY(!view.isColumnShown(1));
        QCOMPARE(view.columnWidth(2), 60);

        model.appendRow({u"2026年12月16日"_s, u"x"_s, u"温州华辰制鞋有限公司第二十三分厂"_s});
        view.widenColumnsFor(0);
        for (int c = 0; c < 3; ++c) {
            QVERIFY(view.isColumnShown(c));
            QVERIFY(view.columnWidth(c) >= view.fittedWidth(c, {model.rows().cell(0, c)}));
        }
        QCOMPARE(view.columnWidth(0), std::max(80, view.fittedWidth(0, {model.rows().cell(0, 0)})));
    }

    void hiddenColumnsHaveWidthZeroAndComeBack()
    {
        RowStoreModel model({u"a"_s, u"空列"_s, u"c"_s});
        model.setRows(rowsOf({{u"1"_s, u""_s, u"3"_s}}));
        ListView view;
        view.setModel(&model);
        view.fitColumns(measureColumnContent(model.rows()), true);
        QCOMPARE(view.columnWidth(1), 0);
        QVERIFY(!view.isColumnShown(1));
        QVERIFY(view.isColumnShown(0));
        view.fitColumns(measureColumnContent(model.rows()), true, 1);
        QVERIFY(view.isColumnShown(1));
        QCOMPARE(view.columnWidth(1), view.horizontalHeader()->sectionSizeHint(1));
    }

    // A name before two figures gives up width so that the figures stay in view, never below its
    // header's width, and takes it back when the list grows; its cut text shows whole as a tooltip.
    void aYieldingColumnKeepsTheFiguresInView()
    {
        const QString name = u"温州市鹿城区双屿街道鞋都工业园区华辰鞋业制造有限公司"_s;
        RowStoreModel model({u"序号"_s, u"厂商地址"_s, u"销售数量"_s, u"销售金额"_s});
        model.setRows(rowsOf({{u"1"_s, name, u"123456789012345"_s, u"1049382706604932"_s},
                              {u"2"_s, u"乙厂"_s, u"7000"_s, u"20000"_s}},
                             4));
        ListView view;
        view.setModel(&model);
        view.resize(380, 300);
        view.setYieldingColumn(1);
        view.fitColumns(measureColumnContent(model.rows()), false);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int fitted = view.fittedWidth(1, {name});
        const auto figuresInView = [&] {
            return view.columnViewportPosition(3) + view.columnWidth(3) <= view.viewport()->width();
        };
        QVERIFY(figuresInView());
        QVERIFY(view.columnWidth(1) < fitted);
        QCOMPARE(view.columnWidth(2), view.fittedWidth(2, {u"123456789012345"_s}));

        view.resize(900, 300);
        QCOMPARE(view.columnWidth(1), fitted);
        view.resize(200, 300); // too narrow even so: the name keeps its header's width
        QCOMPARE(view.columnWidth(1), view.horizontalHeader()->sectionSizeHint(1));
        view.resize(380, 300);
        QVERIFY(figuresInView());

        const QPoint onName = view.visualRect(model.index(0, 1)).center();
        QHelpEvent help(QEvent::ToolTip, onName, view.viewport()->mapToGlobal(onName));
        QApplication::sendEvent(view.viewport(), &help);
        QCOMPARE(QToolTip::text(), name);
        const QPoint onShort = view.visualRect(model.index(1, 1)).center();
        QHelpEvent shortHelp(QEvent::ToolTip, onShort, view.viewport()->mapToGlobal(onShort));
        QApplication::sendEvent(view.viewport(), &shortHelp);
        QTRY_VERIFY(!QToolTip::isVisible()); // a text that shows whole needs none
    }
};

QTEST_MAIN(ListViewTest)
#include "list_view_test.moc"
