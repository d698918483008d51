#pragma once

#include "ledgers/core/cell_edit.h"
#include "ledgers/ui/detail_lists_context.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class DetailListView;
class FieldWidthValidator;
class ListJobOrder;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPoint;
class QRect;
class QWidget;
class RecordTable;
class RowStoreModel;
struct DetailListLayout;

// In-place editing of one detail list's cells: a double click on an editable cell opens the
// list's text editor (编辑框_修改销售管理 / 编辑框_修改进货管理) or date editor (日期框_修改销售管理 /
// 日期框_修改进货管理) over the cell; every loss of the editor's focus commits it (Enter moves the
// focus to the list; there is no key that cancels). A commit shows the typed text at once and
// writes the record behind the row as one of the list's jobs under the busy lock, so it never
// runs beside another job; when it is delivered the row shows what the record stores, the
// recomputed quantity and amount included. A commit whose record is gone puts the old text back
// and says so; a refused write is reported.
//
// Purchase and sales share this class; the side decides the columns and the recomputation.
//
// Thread rules: UI thread only.
class CellEditing : public QObject {
    Q_OBJECT

public:
    // The editors become children of `group`, beside `list`, and so does this object (before
    // them, so that it is gone before a dying editor gives up the focus). `table` gives the list's
    // table (nullptr while the tables are closed), `showTotals` refreshes the list's summary
    // figures, and `order` keeps the commits in line with the list's other operations.
    CellEditing(const DetailListLayout &layout, const DetailListsContext &context, QGroupBox *group,
                DetailListView *list, ListJobOrder &order, std::function<RecordTable *()> table,
                std::function<void()> showTotals);
    ~CellEditing() override;

    // Sales column 1: receives the row's 厂商地址 for the customer directory search (the search
    // edit's change runs the search). Nothing happens while it is unset.
    std::function<void(const QString &party)> partySearchRequested;

    QLineEdit *textEditor() const { return m_text; }
    QDateEdit *dateEditor() const { return m_date; }
    QComboBox *choiceCombo() const { return m_combo; }
    const CellEditState &state() const { return m_state; }

    // BeginSalesCellEdit / BeginPurchaseCellEdit: a double click at `pos` of the list's viewport.
    void beginEdit(const QPoint &pos);
    // The commits that the loss of focus runs; each does nothing while its editor is closed.
    void commitText();
    void commitDate();
    // Closes an open editor without committing it: the tables are closing and the job runner has
    // stopped, so the edit can no longer be written (and the window may be on its way out, when
    // the loss of focus must reach nothing that writes).
    void dropOpenEdit();

signals:
    // A commit's write was delivered: the row and the figures show what is stored.
    void commitFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // PlaceCellEditor / PlaceCellDateEditor: the geometry over the cell, or nothing when `row`
    // is -1. Clears the list's selection either way.
    std::optional<QRect> placeOver(QWidget *editor, int row, int column);
    void placeTextEditor(int row, int column);
    void placeDateEditor(int row, int column);
    // Shows a placed editor in front of the list and gives it the focus; `open` is its flag.
    void showEditor(QWidget *editor, bool &open);
    void focusChanged(QWidget *old, QWidget *now);
    void setCellIfShowing(const CellEditState &edit, int column, const QString &text);
    bool rowShowsRecord(const CellEditState &edit) const;

    // Runs `work` on the list's table as one of its jobs under the busy lock, then `delivered`.
    void writeRecord(std::function<CellCommit(RecordTable &)> work, std::function<void(const CellCommit &)> delivered);
    void applyStoredCells(const CellEditState &edit, const CellCommit &commit);
    void reportFailure();

    FieldWidthValidator *validatorFor(int column);

    const DetailListLayout &m_layout;
    DetailListsContext m_context;
    QGroupBox *m_group = nullptr;
    DetailListView *m_list = nullptr;
    RowStoreModel *m_model = nullptr;
    ListJobOrder &m_order;
    std::function<RecordTable *()> m_table;
    std::function<void()> m_showTotals;

    QLineEdit *m_text = nullptr;
    QDateEdit *m_date = nullptr;
    QComboBox *m_combo = nullptr;
    bool m_textOpen = false;
    bool m_dateOpen = false;
    CellEditState m_state;
    // The edited row as the edit began, shared with the commit's job.
    std::shared_ptr<const EditedRow> m_editedRow;
    std::map<int, FieldWidthValidator *> m_validators; // by byte width
    QMetaObject::Connection m_focusWatch;
};
