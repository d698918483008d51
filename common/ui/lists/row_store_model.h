#pragma once

#include "common/lists/row_store.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The table model of a list view over a RowStore. Every cell is a text; the rows' text colour
// comes from the store's ListColourMode (WholeTableBlue: blue, SubsetRed: red).
//
// The model owns its store. Code that changes the rows goes through the model, so that views
// follow; reading goes straight to rows().
//
// Thread rules: UI thread only. A loader builds a RowStore on a worker and hands it over with
// setRows().
class RowStoreModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RowStoreModel(const QStringList &titles, QObject *parent = nullptr);

    const RowStore &rows() const { return m_rows; }
    const QStringList &titles() const { return m_titles; }

    // Replaces all rows in one model reset. The store must have as many columns as titles.
    void setRows(RowStore rows);
    void clear();
    // Hands the rows over and leaves the model empty (same columns, same colour mode).
    RowStore takeRows();

    ListColourMode colourMode() const { return m_rows.colourMode(); }
    void setColourMode(ListColourMode mode);

    bool setCell(int row, int column, const QString &text);
    void appendRow(const QStringList &cells);
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;
    // Removes the listed rows (ascending and distinct); false, and nothing changes, otherwise.
    // A few runs of adjacent rows go as row removals, many in one pass with a model reset.
    bool removeRowSet(const std::vector<int> &rows);
    // Sets column `column` of each listed row to `text`, with one change notice for them all.
    void setColumnCells(const std::vector<int> &rows, int column, const QString &text);

    // Moves row newOrder[i] to position i. Selections and current items stay at their
    // positions (a row carries nothing but its texts). False, and nothing changes, unless
    // newOrder is a permutation of the rows.
    bool permuteRows(const std::vector<int> &newOrder);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void colourModeChanged(ListColourMode mode);

private:
    QStringList m_titles;
    RowStore m_rows;
};

// The text colour of a ListColourMode.
QColor listColour(ListColourMode mode);
