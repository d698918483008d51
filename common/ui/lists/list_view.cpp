/*
 * Sets a QTableView up as a report-style list and sizes its columns from a ColumnContent by
 * measuring candidate texts with the style's own item size. One yielding column is narrowed after
 * each fitting and resize so that the other columns stay in view. A scroll to the last row waits
 * in m_scrollToLastPending until showEvent or updateGeometries can apply it. Selection changes and
 * row-structure changes on the model reach listeners as rowSelectionChanged, through connections
 * kept in m_modelConnections so that they can be cut before a model swap or destruction.
 */
#include "common/ui/lists/list_view.h"

#include "common/ui/lists/row_store_model.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <algorithm>

ListView::ListView(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Fixed row heights: a million rows then cost no per-row layout.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font's line height plus 6 pixels, set once here; nothing in this class
    // updates it when the font changes later.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    // A minimum of 0 keeps the header from raising a narrow fitted or yielded width to the style's
    // minimum section width.
    horizontalHeader()->setMinimumSectionSize(0);
    // A stretched last section would change the widths that yieldToFitView reads and sets, so
    // every column keeps exactly the width it is given.
    horizontalHeader()->setStretchLastSection(false);
}

ListView::~ListView()
{
    // The model is usually our child and is deleted in QWidget's destructor, after this one; its
    // last signals (the selection model's modelChanged) must not reach a half-destroyed view.
    disconnectModelSignals();
}

void ListView::setModel(QAbstractItemModel *model)
{
    // The old model's and old selection model's signals must stop first: QTableView::setModel puts
    // a new selection model in place, and only that one is connected below.
    disconnectModelSignals();
    QTableView::setModel(model);
    if (QItemSelectionModel *selection = selectionModel()) {
        m_modelConnections << connect(selection, &QItemSelectionModel::selectionChanged, this,
                                      &ListView::rowSelectionChanged);
        m_modelConnections << connect(selection, &QItemSelectionModel::modelChanged, this,
                                      &ListView::rowSelectionChanged);
    }
    if (model) {
        // A reset, a re-layout or a removal changes which rows the selected positions hold, so
        // each of these is reported as a selection change too; inserted rows are not.
        m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, &ListView::rowSelectionChanged);
        m_modelConnections << connect(model, &QAbstractItemModel::layoutChanged, this, &ListView::rowSelectionChanged);
        m_modelConnections << connect(model, &QAbstractItemModel::rowsRemoved, this, &ListView::rowSelectionChanged);
    }
}

void ListView::disconnectModelSignals()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
}

RowStoreModel *ListView::rowStoreModel() const
{
    return qobject_cast<RowStoreModel *>(model());
}

int ListView::cellTextWidth(const QString &text) const
{
    // The width the default delegate asks for a cell showing `text`.
    QStyleOptionViewItem option;
    // This fills in the view's font, alignment and decoration size; HasDisplay and the text then
    // make the style size the text part.
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = text;
    const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    // The grid adds one pixel; the constructor turns it off, so this is normally 0.
    return size.width() + (showGrid() ? 1 : 0);
}

int ListView::fittedWidth(int column, const QStringList &candidates) const
{
    QHeaderView *header = horizontalHeader();
    const bool hidden = header->isSectionHidden(column);
    // The header's hint is 0 for a hidden section; ask as if it were shown.
    if (hidden)
        header->showSection(column);
    int width = header->sectionSizeHint(column);
    if (hidden)
        header->hideSection(column);
    for (const QString &text : candidates)
        width = std::max(width, cellTextWidth(text));
    return width;
}

void ListView::setColumnShownWidth(int column, int width)
{
    // Hidden sections report width 0, which is what isColumnShown relies on.
    if (width <= 0) {
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    setColumnWidth(column, width);
}

void ListView::setYieldingColumn(int column)
{
    m_yieldingColumn = column;
    // The current width becomes the width that the column grows back to when room allows.
    m_yieldingFittedWidth = column >= 0 ? columnWidth(column) : 0;
    yieldToFitView();
}

int ListView::widthInView() const
{
    const QSize area = maximumViewportSize();
    // A vertical scroll bar takes its width from the cells when the rows overflow the height.
    const int rowsHeight = (model() ? model()->rowCount() : 0) * verticalHeader()->defaultSectionSize();
    const bool scrolls = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                         || (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded
                             && rowsHeight > area.height() - horizontalHeader()->sizeHint().height());
    // The vertical scroll bar is counted only when it is forced on, or when it is as-needed and
    // the rows overflow the height left under the header.
    return area.width() - (scrolls ? verticalScrollBar()->sizeHint().width() : 0);
}

void ListView::yieldToFitView()
{
    const int column = m_yieldingColumn;
    if (column < 0 || !model() || column >= model()->columnCount() || !isColumnShown(column))
        return;
    int others = 0;
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (c != column && isColumnShown(c))
            others += columnWidth(c);
    }
    const int header = fittedWidth(column, {});
    const int room = widthInView() - others;
    // The header width takes priority over room. For example, with a fitted width of 300 and a
    // header of 60: room 180 gives 180, room 20 gives 60, and room 500 gives 300.
    setColumnWidth(column, std::max(header, std::min(m_yieldingFittedWidth, room)));
}

void ListView::setDesignColumnWidths(const std::vector<int> &widths)
{
    m_designWidths = widths;
    const int columns = model() ? model()->columnCount() : 0;
    for (int c = 0; c < columns && c < int(m_designWidths.size()); ++c)
        setColumnShownWidth(c, m_designWidths[std::size_t(c)]);
}

void ListView::fitColumns(const ColumnContent &content, bool hideEmpty, int keepColumn)
{
    const int columns = model() ? model()->columnCount() : 0;
    // An empty list ignores the content and hideEmpty and returns to its design widths; with no
    // design widths it is fitted to its headers.
    if (model() && model()->rowCount() == 0 && !m_designWidths.empty()) {
        setDesignColumnWidths(m_designWidths);
        return;
    }
    // Columns past the content's count are fitted to their header alone.
    static const QStringList none;
    for (int c = 0; c < columns; ++c) {
        const QStringList &candidates = c < content.columnCount() ? content.widest[std::size_t(c)] : none;
        setColumnShownWidth(c, fittedWidth(c, candidates));
    }
    // Hiding runs after the fitting, so it overrides the width that an empty column was just
    // given.
    if (hideEmpty) {
        for (const int c : emptyColumnsToHide(content, keepColumn)) {
            if (c < columns)
                setColumnShownWidth(c, 0);
        }
    }
    if (m_yieldingColumn >= 0 && m_yieldingColumn < columns) {
        // The new fitted width becomes the ceiling the yielding column may grow back to, before it
        // is narrowed to the room.
        m_yieldingFittedWidth = columnWidth(m_yieldingColumn);
        yieldToFitView();
    }
}

void ListView::widenColumnsFor(int row)
{
    const RowStoreModel *rows = rowStoreModel();
    if (!rows || row < 0 || row >= rows->rowCount())
        return;
    for (int c = 0; c < rows->columnCount(); ++c) {
        const QString text = rows->rows().cell(row, c);
        // An empty cell neither widens its column nor shows it when hidden.
        if (text.isEmpty())
            continue;
        const int needed = fittedWidth(c, {text});
        // A shown column that is already wide enough is left as it is, so this only ever widens.
        if (!isColumnShown(c) || columnWidth(c) < needed)
            setColumnShownWidth(c, needed);
    }
}

void ListView::scrollToLastRow()
{
    // The request is recorded first: if it cannot be applied now, showEvent or updateGeometries
    // applies it later.
    m_scrollToLastPending = true;
    applyPendingScroll();
}

void ListView::applyPendingScroll()
{
    // A view that is not on screen has no viewport height yet: its scroll range would be wrong,
    // and the scroll would be lost when it is laid out. Wait for the show.
    if (!m_scrollToLastPending || !isVisible() || !model())
        return;
    // Cleared before the scroll, so one request scrolls once even though updateGeometries calls
    // this again during the scroll.
    m_scrollToLastPending = false;
    const int last = model()->rowCount() - 1;
    if (last < 0)
        return;
    // Pending item layout is run first so that the scroll range counts every row.
    executeDelayedItemsLayout();
    scrollTo(model()->index(last, 0), QAbstractItemView::PositionAtBottom);
    // Setting the maximum also brings the bar fully to the bottom, which scrollTo alone may stop
    // short of.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ListView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    applyPendingScroll();
}

void ListView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // A resize changes the room, so the yielding column is narrowed or widened again.
    yieldToFitView();
}

bool ListView::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data().toString();
    // A tooltip appears only when the text is wider than its column; the event is consumed in both
    // cases.
    if (index.isValid() && cellTextWidth(text) > columnWidth(index.column()))
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

void ListView::updateGeometries()
{
    QTableView::updateGeometries();
    // The scroll range has just been set from the rows and the viewport: a scroll asked for
    // before now lands where it should.
    applyPendingScroll();
}

std::vector<ListRowRange> ListView::selectedRowRanges() const
{
    std::vector<ListRowRange> ranges;
    if (!selectionModel())
        return ranges;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        ranges.push_back({range.top(), range.bottom()});
    std::sort(ranges.begin(), ranges.end(), [](const ListRowRange &a, const ListRowRange &b) { return a.first < b.first; });
    // Whole-row selection may still arrive as one range per column block: merge the overlaps.
    std::vector<ListRowRange> merged;
    for (const ListRowRange &range : ranges) {
        // The +1 merges adjacent ranges as well as overlapping ones: for example, [2,4] and [5,7]
        // become [2,7].
        if (!merged.empty() && range.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, range.last);
        else
            merged.push_back(range);
    }
    return merged;
}

int ListView::selectedRowCount() const
{
    int count = 0;
    for (const ListRowRange &range : selectedRowRanges())
        count += range.last - range.first + 1;
    return count;
}
