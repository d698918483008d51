#pragma once

#include "common/ui/lists/column_content.h"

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
// fitted to header and content from a ColumnContent, so that fitting a list of a million rows
// measures a few texts per column.
//
// Thread rules: UI thread only.
class ListView : public QTableView {
    Q_OBJECT

public:
    explicit ListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    RowStoreModel *rowStoreModel() const;

    // Every column gets the width of its header text or of its widest cell, whichever is more.
    // With hideEmpty, every column without text except keepColumn is hidden afterwards.
    void fitColumns(const ColumnContent &content, bool hideEmpty, int keepColumn = -1);
    // The width that fitColumns gives a column: header or widest candidate.
    int fittedWidth(int column, const QStringList &candidates) const;
    // Shows a hidden column at `width`, or hides it at width 0.
    void setColumnShownWidth(int column, int width);
    bool isColumnShown(int column) const { return columnWidth(column) > 0; }

    // The selected rows as ascending, non-overlapping ranges.
    std::vector<ListRowRange> selectedRowRanges() const;
    int selectedRowCount() const;

signals:
    // The selection changed (rows added or removed from it, or the model reset).
    void rowSelectionChanged();

private:
    int cellTextWidth(const QString &text) const;
};
