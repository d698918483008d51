/*
 * Detail list view that gives each key to its owner's handler first, reports row changes the user
 * made, and selects rows by dragging. Press, move and release drive m_drag: a press on a cell
 * begins it, each move turns the drag's step into deselect and select calls, and the release ends
 * it.
 */
#include "ledgers/ui/detail_list_view.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

DetailListView::DetailListView(QWidget *parent)
    : ListView(parent)
{
    // A drag past the edges extends nothing, so the list must not scroll under it.
    setAutoScroll(false);
}

// Any key not listed here becomes ListKey::Other.
ListKey DetailListView::listKeyOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    switch (qtKey) {
    case Qt::Key_Delete:
        return ListKey::Delete;
    case Qt::Key_Up:
        return ListKey::Up;
    case Qt::Key_Down:
        return ListKey::Down;
    case Qt::Key_Left:
        return ListKey::Left;
    case Qt::Key_Right:
        return ListKey::Right;
    case Qt::Key_Minus:
        // The main keyboard's minus only, not the keypad's.
        return modifiers.testFlag(Qt::KeypadModifier) ? ListKey::Other : ListKey::Minus;
    default:
        return ListKey::Other;
    }
}

// Modifiers other than Ctrl, Shift and Alt are dropped, so Meta alone gives 0.
int DetailListView::modifierBits(Qt::KeyboardModifiers modifiers)
{
    int bits = 0;
    if (modifiers.testFlag(Qt::ControlModifier))
        bits |= CtrlModifier;
    if (modifiers.testFlag(Qt::ShiftModifier))
        bits |= ShiftModifier;
    if (modifiers.testFlag(Qt::AltModifier))
        bits |= AltModifier;
    return bits;
}

void DetailListView::keyPressEvent(QKeyEvent *event)
{
    const ListKey key = listKeyOf(event->key(), event->modifiers());
    const int modifiers = modifierBits(event->modifiers());
    if (keyHandler && keyHandler(key, modifiers)) {
        event->accept();
        return;
    }
    const QModelIndex before = currentIndex();
    ListView::keyPressEvent(event);
    // Ctrl+Down gives exactly CtrlModifier and no signal, while Shift+Down or Ctrl+Shift+Down
    // still signals if the current row moved.
    if ((key == ListKey::Up || key == ListKey::Down) && modifiers != CtrlModifier && currentIndex() != before)
        emit userChangedCurrentRow();
}

int DetailListView::rowUnder(const QPoint &pos) const
{
    // Outside the viewport gives -1; inside it, rowAt also gives -1 below the last row.
    if (!viewport()->rect().contains(pos))
        return -1;
    return rowAt(pos.y());
}

void DetailListView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        // A drag starts only on a cell.
        if (indexAt(pos).isValid())
            m_drag.begin(rowUnder(pos));
    }
    ListView::mousePressEvent(event);
    // Emitted after every press of any button, even when the current row stayed the same.
    emit userChangedCurrentRow();
}

void DetailListView::mouseMoveEvent(QMouseEvent *event)
{
    // During a drag ListView never sees the move, so only the drag's steps change the selection.
    if (!m_drag.isActive() || !event->buttons().testFlag(Qt::LeftButton)) {
        ListView::mouseMoveEvent(event);
        return;
    }
    const DragStep step = m_drag.moveTo(rowUnder(event->position().toPoint()), model() ? model()->rowCount() : 0);
    for (const RowRange &range : step.deselect)
        deselectRows(range.first, range.last);
    if (step.select)
        selectRows(step.select->first, step.select->last);
}

void DetailListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_drag.end();
    ListView::mouseReleaseEvent(event);
}

void DetailListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    ListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClickedAt(event->position().toPoint());
}

void DetailListView::changeRows(int first, int last, bool select)
{
    // A reversed or out-of-range span, or no model or selection model, changes nothing.
    if (!model() || !selectionModel() || first > last || first < 0 || last >= model()->rowCount())
        return;
    // One column-0 index per end is enough; the Rows flag widens the span to whole rows.
    const QItemSelection rows(model()->index(first, 0), model()->index(last, 0));
    selectionModel()->select(rows, (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                       | QItemSelectionModel::Rows);
}

void DetailListView::selectRows(int first, int last)
{
    changeRows(first, last, true);
}

void DetailListView::deselectRows(int first, int last)
{
    changeRows(first, last, false);
}

void DetailListView::focusRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount() || !selectionModel())
        return;
    // The current column is kept; with no current index, column 0 is used.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    selectionModel()->setCurrentIndex(model()->index(row, column), QItemSelectionModel::NoUpdate);
    scrollTo(model()->index(row, column));
}
