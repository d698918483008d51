#pragma once

#include "common/ui/lists/column_content.h"

#include <QList>
#include <QTableView>

#include <vector>

class RowStoreModel;

// Rows first..last of a list, 0-based and inclusive.
struct ListRowRange {
    int first = 0;
    int last = -1;
};

// A report-style list: whole-row selection of several rows, one line per row, no grid, no
// editing, the text colour of its model's ListColourMode. Columns are hidden by width 0 and
// fitted to header and content from a ColumnContent, which a worker finds, so that fitting a list
// of a million rows measures a few texts per column on the UI thread.
//
// Thread rules: UI thread only.
class ListView : public QTableView {
    Q_OBJECT

public:
    explicit ListView(QWidget *parent = nullptr);
    ~ListView() override;

    void setModel(QAbstractItemModel *model) override;
    RowStoreModel *rowStoreModel() const;

    // The widths the columns have before any fitting, and again whenever a fitting finds no rows
    // (an empty list shows its headers, never a bare strip). Applied at once.
    void setDesignColumnWidths(const std::vector<int> &widths);

    // Every column gets the width of its header text or of its widest cell, whichever is more.
    // With hideEmpty, every column without text except keepColumn is hidden afterwards. A list
    // without rows takes its design widths instead.
    void fitColumns(const ColumnContent &content, bool hideEmpty, int keepColumn = -1);
    // Widens the columns that the cells of `row` need, showing hidden ones that hold text there,
    // so that a row just added is readable without a whole fitting. Nothing gets narrower.
    void widenColumnsFor(int row);
    // The width that fitColumns gives a column: header or widest candidate.
    int fittedWidth(int column, const QStringList &candidates) const;
    // Shows a hidden column at `width`, or hides it at width 0.
    void setColumnShownWidth(int column, int width);
    // Names a column that gives up width so that the columns after it stay in view: after every
    // fitting and every resize it is narrowed (never below its header's width, never beyond its
    // fitted width) until every shown column lies inside the viewport; its longer texts are then
    // cut with an ellipsis (resting the mouse on a cut text shows it whole). A list of names
    // before figures uses it for the names, so that the figures show whole without scrolling
    // sideways. -1 (the default): none.
    void setYieldingColumn(int column);
    bool isColumnShown(int column) const { return columnWidth(column) > 0; }

    // Scrolls so that the last row is visible, once the view has laid its rows out: at once when
    // it is shown and laid out, else when it next is.
    void scrollToLastRow();

    // The selected rows as ascending, non-overlapping ranges.
    std::vector<ListRowRange> selectedRowRanges() const;
    int selectedRowCount() const;

signals:
    // The selection or the rows under it changed: rows added to or removed from the selection,
    // the model reset, rows removed, or rows moved by a sort (the selection stays at its
    // positions, which now hold other rows).
    void rowSelectionChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    // A tooltip over a cell whose text its column cuts: the whole text.
    bool viewportEvent(QEvent *event) override;

private:
    int cellTextWidth(const QString &text) const;
    void applyPendingScroll();
    // The width the shown columns may take without a scroll bar across the list.
    int widthInView() const;
    void yieldToFitView();

    std::vector<int> m_designWidths;
    int m_yieldingColumn = -1;
    int m_yieldingFittedWidth = 0; // the yielding column's width as the last fitting found it
    bool m_scrollToLastPending = false;

    void disconnectModelSignals();

    // The model's and selection model's signals that emit rowSelectionChanged.
    QList<QMetaObject::Connection> m_modelConnections;
};
