/*
 * Drives in-place cell editing for one detail list. beginEdit records the row, column and code
 * cell in m_state, then places the text or date editor over the cell, or passes a cell to
 * partySearchRequested. Edits end only through focus: the application-wide focusChanged watch
 * commits an open editor when the focus leaves it. A commit shows the new text at once, and
 * writeRecord runs the record write in m_order's turn, delivering what the record stored.
 * Delivered cells go only to a row whose code cell still matches the edit's code.
 */
#include "ledgers/ui/cell_editing.h"

#include "common/engine/record_table.h"
#include "common/store/table_catalog.h"
#include "common/text/date_text.h"
#include "common/ui/busy_lock.h"
#include "common/ui/date_box.h"
#include "common/ui/job_runner.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/prompter.h"
#include "common/ui/status_reporter.h"
#include "ledgers/core/detail_list_texts.h"
#include "ledgers/ui/detail_list_view.h"
#include "ledgers/ui/field_width_validator.h"
#include "ledgers/ui/list_job_order.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <memory>

namespace {

struct EditorNames {
    QString text, date, combo;
};

// The side's word is appended so the sales and purchase editors get distinct object names.
EditorNames namesOf(LedgerSide side)
{
    const QString word = side == LedgerSide::Sales ? QStringLiteral("销售管理") : QStringLiteral("进货管理");
    return {QStringLiteral("编辑框_修改") + word, QStringLiteral("日期框_修改") + word, QStringLiteral("组合框_修改") + word};
}

// `widget` is `editor` or lies inside it; a pop-up of the editor (the date box's calendar) counts
// as inside, as its parent chain leads to the editor.
bool isWithin(const QWidget *editor, const QWidget *widget)
{
    // Walks up the parent chain from `widget`; a null `widget`, when no widget had or gets the
    // focus, is never within.
    for (; widget; widget = widget->parentWidget()) {
        if (widget == editor)
            return true;
    }
    return false;
}

} // namespace

CellEditing::CellEditing(const DetailListLayout &layout, const DetailListsContext &context, QGroupBox *group,
                         DetailListView *list, ListJobOrder &order, std::function<RecordTable *()> table,
                         std::function<void()> showTotals)
    : QObject(group)
    , m_layout(layout)
    , m_context(context)
    , m_group(group)
    , m_list(list)
    , m_model(list->rowStoreModel())
    , m_order(order)
    , m_table(std::move(table))
    , m_showTotals(std::move(showTotals))
{
    const EditorNames names = namesOf(layout.side);
    m_text = new QLineEdit(group);
    m_text->setObjectName(names.text);
    m_text->hide();
    // Lets eventFilter see the text editor's key presses.
    m_text->installEventFilter(this);

    m_date = newDateBox(group, names.date);
    m_date->hide();

    // Kept hidden; nothing fills or shows it. A choice in the sales one empties and hides it, as
    // does its loss of focus (see focusChanged).
    m_combo = new QComboBox(group);
    m_combo->setObjectName(names.combo);
    m_combo->hide();
    if (layout.side == LedgerSide::Sales) {
        connect(m_combo, &QComboBox::activated, this, [this] {
            m_combo->clear();
            m_combo->hide();
        });
    }

    connect(list, &DetailListView::doubleClickedAt, this, &CellEditing::beginEdit);
    // Stored so the destructor can cut exactly this connection.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, &CellEditing::focusChanged);
}

CellEditing::~CellEditing()
{
    // The editors outlive this object by a little; their loss of focus must not reach it.
    disconnect(m_focusWatch);
    // Also closing both flags makes any commit still reached find its editor closed and return at
    // once.
    m_textOpen = false;
    m_dateOpen = false;
}

FieldWidthValidator *CellEditing::validatorFor(int column)
{
    // Validators are cached by the field's byte width and parented to the text editor, so columns
    // of equal width share one. For example, two columns over 20-byte fields both use
    // m_validators[20]. A column whose field is not in the table layout gets width 0.
    const TableLayout &table = tableLayout(m_layout.list.table);
    const int field = table.fieldIndex(m_layout.list.columns[std::size_t(column)].field);
    const int width = field < 0 ? 0 : int(table.fields[std::size_t(field)].width);
    FieldWidthValidator *&validator = m_validators[width];
    if (!validator)
        validator = new FieldWidthValidator(width, m_text);
    return validator;
}

// --- beginning an edit -----------------------------------------------------------------------

void CellEditing::beginEdit(const QPoint &pos)
{
    // No edit starts under the busy lock, so an edit never begins while a job holds the tables.
    if (m_context.busyLock && m_context.busyLock->isBusy())
        return;
    const std::vector<ListRowRange> selected = m_list->selectedRowRanges();
    // A selection is required even when the pointer supplies the row.
    if (selected.empty())
        return;
    // A point outside the viewport gives row and column -1. The edit then records the selection's
    // first row, and placement fails.
    const bool onCells = m_list->viewport()->rect().contains(pos);
    const int hitRow = onCells ? m_list->rowAt(pos.y()) : -1;
    const int column = onCells ? m_list->columnAt(pos.x()) : -1;

    // The edited record is the one of the row under the pointer, so that the text shown and the
    // record written belong to one row; without one it is the selection's first row.
    m_state.hitRow = hitRow;
    m_state.editColumn = column;
    m_state.currentRow = hitRow >= 0 ? hitRow : selected.front().first;
    // The code cell identifies the record. The write looks the record up by this code, and
    // rowShowsRecord compares it on delivery, so a reload or reorder in between cannot misdirect
    // either.
    m_state.editCode = m_model->rows().cell(m_state.currentRow, m_layout.codeColumn);

    switch (cellEditKind(m_layout.side, column)) {
    case CellEditKind::TextEditor:
        placeTextEditor(hitRow, column);
        break;
    case CellEditKind::DateEditor:
        placeDateEditor(hitRow, column);
        break;
    case CellEditKind::PartySearch:
        if (partySearchRequested)
            partySearchRequested(m_model->rows().cell(m_state.currentRow, 1));
        break;
    case CellEditKind::Nothing:
        break;
    }
}

std::optional<QRect> CellEditing::placeOver(QWidget *editor, int row, int column)
{
    editor->hide();
    const int rows = m_model->rowCount();
    // The row pitch is measured between rows 0 and 1; a single row gives its own height.
    const int pitch = rows > 1 ? m_list->rowViewportPosition(1) - m_list->rowViewportPosition(0)
                               : m_list->rowHeight(0);
    // The row loses its selection while the editor lies over it.
    m_list->selectionModel()->clear();
    // The editor was already hidden above, so a failed placement leaves nothing showing.
    if (row < 0 || row >= rows || column < 0)
        return std::nullopt;

    const QWidget *viewport = m_list->viewport();
    // Mapped into the group's coordinates because the editors are children of the group, not of
    // the list.
    const QPoint origin = viewport->mapTo(m_group, QPoint(0, 0));
    CellPlacement place;
    place.areaLeft = origin.x();
    place.areaRight = origin.x() + viewport->width();
    place.cellLeft = origin.x() + m_list->columnViewportPosition(column);
    place.cellTop = origin.y() + m_list->rowViewportPosition(row);
    place.cellWidth = m_list->columnWidth(column);
    place.rowPitch = pitch;
    return cellEditorGeometry(place);
}

void CellEditing::placeTextEditor(int row, int column)
{
    const std::optional<QRect> geometry = placeOver(m_text, row, column);
    if (!geometry)
        return;
    m_text->setGeometry(*geometry);
    m_text->setValidator(validatorFor(column));
    const QString text = m_model->rows().cell(row, column);
    m_text->setText(text);
    showEditor(m_text, m_textOpen);
    // Moves the cursor to the end so that typing continues the existing text.
    m_text->setCursorPosition(int(text.size()));
}

void CellEditing::placeDateEditor(int row, int column)
{
    const std::optional<QRect> geometry = placeOver(m_date, row, column);
    if (!geometry)
        return;
    // The box shows its whole date even over a narrow date column.
    QRect place = *geometry;
    place.setWidth(std::max(place.width(), m_date->sizeHint().width()));
    m_date->setGeometry(place);
    // A cell whose text does not parse leaves the date box at the date it last held.
    if (const std::optional<QDateTime> shown = parseDateTimeText(m_model->rows().cell(row, column)))
        m_date->setDate(shown->date());
    showEditor(m_date, m_dateOpen);
}

void CellEditing::showEditor(QWidget *editor, bool &open)
{
    editor->show();
    editor->raise();
    // open is raised only after the list has taken the focus, so that focus change cannot commit
    // this editor.
    m_list->setFocus();
    m_list->viewport()->update();
    // Open from here on: the focus leaving it commits.
    open = true;
    editor->setFocus();
}

void CellEditing::dropOpenEdit()
{
    m_textOpen = false;
    m_dateOpen = false;
    m_text->hide();
    m_text->clear();
    m_date->hide();
}

// --- focus and keys --------------------------------------------------------------------------

bool CellEditing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only Return and Enter are swallowed; every other key reaches the editor.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The list takes the focus, and the loss of it commits the edit.
            m_list->setFocus();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CellEditing::focusChanged(QWidget *old, QWidget *now)
{
    // Commits only when the focus goes from inside the editor to outside it. Moves within it, such
    // as into the date box's calendar pop-up, do not commit.
    if (m_textOpen && isWithin(m_text, old) && !isWithin(m_text, now))
        commitText();
    if (m_dateOpen && isWithin(m_date, old) && !isWithin(m_date, now))
        commitDate();
    // The sales combo is emptied and hidden once the focus leaves it; nothing is written.
    if (m_layout.side == LedgerSide::Sales && isWithin(m_combo, old) && !isWithin(m_combo, now)) {
        m_combo->clear();
        m_combo->hide();
    }
}

// --- commits ---------------------------------------------------------------------------------

bool CellEditing::rowShowsRecord(const CellEditState &edit) const
{
    // The row must still exist and its code cell must still equal the code taken when the edit
    // began.
    return edit.currentRow >= 0 && edit.currentRow < m_model->rowCount()
        && m_model->rows().cell(edit.currentRow, m_layout.codeColumn) == edit.editCode;
}

void CellEditing::setCellIfShowing(const CellEditState &edit, int column, const QString &text)
{
    if (rowShowsRecord(edit))
        m_model->setCell(edit.currentRow, column, text);
}

void CellEditing::applyStoredCells(const CellEditState &edit, const CellCommit &commit)
{
    for (const CellText &cell : commit.cells)
        setCellIfShowing(edit, cell.column, cell.text);
}

void CellEditing::reportFailure()
{
    m_context.prompter->message(detail_list_texts::promptTitle(), detail_list_texts::cellEditFailed(),
                                MessageIcon::Warning);
}

void CellEditing::writeRecord(std::function<CellCommit(RecordTable &)> work,
                              std::function<void(const CellCommit &)> delivered)
{
    m_order.whenIdle([this, work = std::move(work), delivered = std::move(delivered)] {
        // The table is fetched when the write runs. If the tables have closed, a default
        // CellCommit is delivered and no table is touched.
        RecordTable *table = m_table ? m_table() : nullptr;
        // With no job running, the one-record write is done here at once: nothing else can reach
        // the table meanwhile, and no control is disabled under the click that ended the edit.
        if (!m_context.busyLock->isBusy() && m_context.jobs->isIdle()) {
            delivered(table ? work(*table) : CellCommit{});
            return;
        }
        // Otherwise it waits for the running jobs as a job of its own.
        auto hold = std::make_shared<BusyLock::Holder>(m_context.busyLock->hold());
        m_order.jobStarted();
        m_context.jobs->run(
            [table, work](JobContext &) { return table ? work(*table) : CellCommit{}; },
            [self = QPointer<CellEditing>(this), hold, delivered](CellCommit commit) mutable {
                if (self) {
                    delivered(commit);
                    self->m_order.jobDelivered();
                }
                hold->release();
            });
    });
}

void CellEditing::commitText()
{
    if (!m_textOpen)
        return;
    m_textOpen = false;
    // A copy, because a new edit may overwrite m_state before this write is delivered.
    const CellEditState edit = m_state;
    const int column = edit.editColumn;
    const QString text = m_text->text();
    // Kept so it can be put back when the write finds no record, is refused, or fails without
    // stored cells.
    const QString oldText = rowShowsRecord(edit) ? m_model->rows().cell(edit.currentRow, column) : QString();
    setCellIfShowing(edit, column, text);
    m_text->hide();
    m_text->clear();
    // Resets the pointer row once the editor has closed.
    m_state.hitRow = -1;

    // Captured by pointer so the work lambda, which may run as a job, carries no `this`.
    const DetailListLayout *layout = &m_layout;
    writeRecord(
        [layout, code = edit.editCode, column, text](RecordTable &table) {
            return commitCellText(table, *layout, code, column, text);
        },
        [this, edit, oldText](const CellCommit &commit) {
            switch (commit.outcome) {
            case CellCommit::Outcome::Written:
                applyStoredCells(edit, commit);
                break;
            case CellCommit::Outcome::NoRecord:
                setCellIfShowing(edit, edit.editColumn, oldText);
                m_context.status->showMessage(detail_list_texts::cellEditNoRecord());
                break;
            case CellCommit::Outcome::Refused:
                setCellIfShowing(edit, edit.editColumn, oldText);
                break;
            case CellCommit::Outcome::Failed:
                // A failure that stored nothing reverts to the old text; a failure that returned
                // cells shows those cells instead.
                if (commit.cells.empty())
                    setCellIfShowing(edit, edit.editColumn, oldText);
                applyStoredCells(edit, commit);
                break;
            }
            // Totals are refreshed after every text commit, whatever its outcome, before any
            // message is shown.
            if (m_showTotals)
                m_showTotals();
            if (commit.outcome == CellCommit::Outcome::Failed)
                reportFailure();
            if (commit.outcome == CellCommit::Outcome::Refused)
                m_context.prompter->message(detail_list_texts::promptTitle(), commit.refusal);
            emit commitFinished();
        });
}

void CellEditing::commitDate()
{
    if (!m_dateOpen)
        return;
    m_dateOpen = false;
    const CellEditState edit = m_state;
    const QDate day = m_date->date();
    // Only hidden, not reset, so the box keeps this date for the next edit.
    m_date->hide();

    const DetailListLayout *layout = &m_layout;
    writeRecord(
        [layout, code = edit.editCode, day](RecordTable &table) {
            return commitCellDate(table, *layout, code, day);
        },
        [this, edit](const CellCommit &commit) {
            // The cell keeps its text unless the record took the date; the totals stay as they are.
            applyStoredCells(edit, commit);
            if (commit.outcome == CellCommit::Outcome::NoRecord)
                m_context.status->showMessage(detail_list_texts::cellEditNoRecord());
            if (commit.outcome == CellCommit::Outcome::Failed)
                reportFailure();
            emit commitFinished();
        });
}
