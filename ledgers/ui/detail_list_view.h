#pragma once

#include "common/ui/lists/list_view.h"
#include "ledgers/core/list_selection.h"

#include <functional>

// The list view of a detail list. On top of ListView it hands the list's keys to its owner
// before handling them itself, tells when the user (a click, a plain Up or Down) made another row
// current, and selects by dragging: a press on a cell starts a drag, moves with the left button
// held select the rows between the pressed row and the row under the pointer and deselect the
// rows left behind, the release ends it. A drag never scrolls the list.
//
// Thread rules: UI thread only.
class DetailListView : public ListView {
    Q_OBJECT

public:
    explicit DetailListView(QWidget *parent = nullptr);

    // Called with every key before the list handles it; true keeps the list's own handling out.
    std::function<bool(ListKey key, int modifiers)> keyHandler;

    // The rows selected from `first` to `last` get selected (or deselected), others untouched.
    void selectRows(int first, int last);
    void deselectRows(int first, int last);
    // Moves the keyboard focus to `row` without changing the selection.
    void focusRow(int row);

    const DragSelection &drag() const { return m_drag; }

    static ListKey listKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
    static int modifierBits(Qt::KeyboardModifiers modifiers);

signals:
    void userChangedCurrentRow();
    // A left double click at `pos` of the viewport, after the list has handled it.
    void doubleClickedAt(const QPoint &pos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The row under `pos` (viewport coordinates), -1 outside the list's rows.
    int rowUnder(const QPoint &pos) const;
    void changeRows(int first, int last, bool select);

    DragSelection m_drag;
};
