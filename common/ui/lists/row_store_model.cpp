/*
 * Presents a RowStore as a flat table model of texts, with the column count and horizontal headers
 * taken from the titles. Every change to the rows is wrapped in a reset, an insert, a remove, a
 * layout change or a dataChanged notice so that attached views follow. The colour mode lives in
 * the store and colours every cell; it carries over through clear and takeRows, and
 * colourModeChanged fires only when it actually differs.
 */
#include "common/ui/lists/row_store_model.h"

#include <QColor>

#include <algorithm>
#include <utility>

QColor listColour(ListColourMode mode)
{
    // SubsetRed is red, and every other mode is blue.
    return mode == ListColourMode::SubsetRed ? QColor(255, 0, 0) : QColor(0, 0, 255);
}

RowStoreModel::RowStoreModel(const QStringList &titles, QObject *parent)
    : QAbstractTableModel(parent), m_titles(titles), m_rows(int(titles.size()))
{
}

void RowStoreModel::setRows(RowStore rows)
{
    // A new store may carry another colour mode, so the mode before the swap is kept for the
    // comparison after it.
    const ListColourMode before = m_rows.colourMode();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (m_rows.colourMode() != before)
        emit colourModeChanged(m_rows.colourMode());
}

void RowStoreModel::clear()
{
    RowStore empty(int(m_titles.size()));
    empty.setColourMode(m_rows.colourMode());
    setRows(std::move(empty));
}

RowStore RowStoreModel::takeRows()
{
    RowStore empty(int(m_titles.size()));
    empty.setColourMode(m_rows.colourMode());
    // The swap happens inside the reset, so views never see the moved-from store.
    beginResetModel();
    RowStore taken = std::move(m_rows);
    m_rows = std::move(empty);
    endResetModel();
    return taken;
}

void RowStoreModel::setColourMode(ListColourMode mode)
{
    if (mode == m_rows.colourMode())
        return;
    m_rows.setColourMode(mode);
    // Only the foreground role changes; an empty model sends no range notice but still signals the
    // new mode.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
    emit colourModeChanged(mode);
}

bool RowStoreModel::setCell(int row, int column, const QString &text)
{
    if (!m_rows.setCell(row, column, text))
        return false;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
    return true;
}

void RowStoreModel::appendRow(const QStringList &cells)
{
    const int row = m_rows.rowCount();
    beginInsertRows({}, row, row);
    m_rows.appendRow(cells);
    endInsertRows();
}

bool RowStoreModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count <= 0 || row < 0 || row + count > m_rows.rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    m_rows.removeRows(row, count);
    endRemoveRows();
    return true;
}

bool RowStoreModel::removeRowSet(const std::vector<int> &rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Every index is checked before anything changes, so false always means nothing was
        // removed.
        if (rows[i] < 0 || rows[i] >= m_rows.rowCount() || (i > 0 && rows[i] <= rows[i - 1]))
            return false;
    }
    if (rows.empty())
        return true;
    // Runs of adjacent rows, removed from the highest down so that the lower indexes stay valid.
    std::vector<std::pair<int, int>> runs;
    for (const int row : rows) {
        // Consecutive rows join one run: for example, {1,2,3,7,8} gives (1,3) and (7,8), and (7,8)
        // is removed first.
        if (!runs.empty() && runs.back().second == row - 1)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    // Each removal moves the rows behind it; past a few runs one pass and a reset cost less.
    constexpr std::size_t MostRunsRemovedOneByOne = 16;
    if (runs.size() <= MostRunsRemovedOneByOne) {
        for (auto run = runs.rbegin(); run != runs.rend(); ++run)
            removeRows(run->first, run->second - run->first + 1);
        return true;
    }
    // Beyond 16 runs the whole set goes in one store pass under a single reset.
    beginResetModel();
    m_rows.removeRowSet(rows);
    endResetModel();
    return true;
}

void RowStoreModel::setColumnCells(const std::vector<int> &rows, int column, const QString &text)
{
    int first = -1;
    int last = -1;
    for (const int row : rows) {
        if (!m_rows.setCell(row, column, text))
            continue;
        // The notice covers first to last, including rows in between that were not in the list.
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first >= 0)
        emit dataChanged(index(first, column), index(last, column), {Qt::DisplayRole});
}

bool RowStoreModel::permuteRows(const std::vector<int> &newOrder)
{
    // Only the size is checked here; the store's permute decides the rest, and the layout signals
    // go out either way.
    if (int(newOrder.size()) != m_rows.rowCount())
        return false;
    // Persistent indexes are left where they are: they name positions, not rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const bool permuted = m_rows.permute(newOrder);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return permuted;
}

int RowStoreModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children, which keeps the model flat.
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int RowStoreModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant RowStoreModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_rows.cell(index.row(), index.column());
    case Qt::ForegroundRole:
        return listColour(m_rows.colourMode());
    default:
        return {};
    }
}

QVariant RowStoreModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_titles.size() ? QVariant(m_titles[section]) : QVariant();
    // Vertical headers show 1-based row numbers.
    return section + 1;
}
