/*
 * Drives one directory's entry panel: it opens the panel for an add or a modify, fills hints as
 * fields are left or edited, and confirms or deletes entries. Confirm and delete do their checks
 * on the UI thread, take a shared busy-lock holder and run the table work through the job runner.
 * The result comes back in finishConfirm or finishDelete, which show the outcome and reload this
 * side's lists. Only then does end release the hold, clear m_confirming and emit finished.
 * m_edited, set by editSelectedEntry, names the old entry that a modification replaces.
 */
#include "ledgers/ui/directory_entry_editor.h"

#include "common/store/account.h"
#include "common/ui/job_runner.h"
#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/prompter.h"
#include "common/ui/status_reporter.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/directory_entry_form.h"
#include "ledgers/core/directory_entry_texts.h"
#include "ledgers/core/directory_list_layout.h"
#include "ledgers/core/directory_merge.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/entry_panel.h"
#include "ledgers/ui/list_reloads.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace texts = directory_entry_texts;

namespace {

// Where each panel opens, in the main window's coordinates.
QPoint addPanelPlace(LedgerSide side)
{
    return side == LedgerSide::Sales ? QPoint(40, 100) : QPoint(60, 130);
}
constexpr QPoint ModifyPanelPlace(40, 100);

// The rows beyond the directory's own that a confirmation's progress bar counts.
int progressExtra(LedgerSide side, bool modify)
{
    // For example, a sales add over 10 directory rows gives the bar a maximum of 25; every other
    // case with 10 rows gives 30.
    return side == LedgerSide::Sales && !modify ? 15 : 20;
}

} // namespace

DirectoryEntryEditor::DirectoryEntryEditor(LedgerSide side, const DirectoryEntriesContext &context, QObject *parent)
    : QObject(parent), m_side(side), m_context(context)
{
    // These checks exist only in debug builds, and every pointer named here is dereferenced later
    // without another check.
    Q_ASSERT(context.window && context.prompter && context.busyLock && context.status && context.jobs);
    Q_ASSERT(context.account && context.directories && context.detailLists);
    // The panel's Qt parent is the main window, not this editor, so it lives and dies with the
    // window.
    m_panel = new EntryPanel(side, context.window);
    connect(m_panel, &EntryPanel::confirmRequested, this, &DirectoryEntryEditor::confirm);
    connect(m_panel, &EntryPanel::cancelRequested, this, &DirectoryEntryEditor::closePanel);
    connect(m_panel, &EntryPanel::partyLeft, this, &DirectoryEntryEditor::checkParty);
    // Only the sales panel reports contact edits, so checkContact never runs for the purchase
    // side.
    if (side == LedgerSide::Sales)
        connect(m_panel, &EntryPanel::contactEdited, this, &DirectoryEntryEditor::checkContact);
    // The Delete key on the directory list; the list still handles every key itself.
    directory().list()->installEventFilter(this);
}

DirectoryPage &DirectoryEntryEditor::directory() const
{
    return m_context.directories->page(m_side);
}

RecordTable *DirectoryEntryEditor::table(bool detail) const
{
    Account *account = m_context.account();
    const TableId id = detail ? detailListLayout(m_side).list.table : directoryTable(m_side);
    // Null when no account is open or the account lacks the table; confirm and delete then stop
    // without a message.
    return account && account->has(id) ? &account->table(id) : nullptr;
}

void DirectoryEntryEditor::message(const QString &title, const QString &text)
{
    m_context.prompter->message(title, text);
}

bool DirectoryEntryEditor::refuseWhileBusy()
{
    if (!m_context.busyLock->isBusy())
        return false;
    message(texts::noticeTitle(), texts::stillBusy());
    return true;
}

bool DirectoryEntryEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == directory().list() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
        deleteSelectedEntry();
    return QObject::eventFilter(watched, event);
}

// --- opening and closing ---------------------------------------------------------------------

void DirectoryEntryEditor::openAddPanel()
{
    // checkParty and checkContact search this model's rows, so the list is loaded before the panel
    // opens.
    directory().load(false);
    m_panel->clearEdits();
    m_panel->setMode(EntryPanelMode::Add);
    m_panel->setHint(texts::defaultHint());
    m_panel->move(addPanelPlace(m_side));
    // Only an add resets the width; a modify panel keeps whatever width it had.
    m_panel->resize(EntryPanel::NarrowWidth, m_panel->height());
    m_panel->show();
    m_panel->raise();
    m_panel->partyEdit()->setFocus();
}

void DirectoryEntryEditor::editSelectedEntry()
{
    const int row = directory().currentRow();
    if (row < 0)
        return;
    const RowStore &rows = directory().model()->rows();
    // The code and texts of the row are kept for confirm, which copies them so
    // modifyDirectoryEntry can find the old entry; the panel shows only the texts.
    m_edited = shownDirectoryEntry(rows, row);
    m_panel->setForm(m_edited.key);
    m_panel->setMode(EntryPanelMode::Modify);
    m_panel->move(ModifyPanelPlace);
    m_panel->show();
    m_panel->raise();
    m_panel->setHint(QString());
}

void DirectoryEntryEditor::closePanel()
{
    m_panel->hide();
    m_panel->clearEdits();
    // Only the sales side resets the hint and the progress bar here; the purchase panel keeps them
    // until the next open or finishConfirm.
    if (m_side == LedgerSide::Sales) {
        m_panel->setHint(texts::defaultHint());
        hideProgress();
    }
}

void DirectoryEntryEditor::hideProgress()
{
    m_panel->progressBar()->hide();
    m_panel->progressBar()->setValue(0);
}

// --- hints -----------------------------------------------------------------------------------

void DirectoryEntryEditor::checkParty()
{
    if (m_panel->isHidden() || m_panel->mode() != EntryPanelMode::Add)
        return;
    const RowStore &rows = directory().model()->rows();
    // A known party fills in its contact. An unknown one clears the contact, but only when the
    // directory has rows, so over an empty directory a typed contact stays.
    const int row = findDirectoryRow(rows, directory_columns::Party, m_panel->partyEdit()->text());
    if (row >= 0) {
        m_panel->setHint(texts::addressExists());
        m_panel->contactEdit()->setText(rows.cell(row, directory_columns::Contact));
    } else if (rows.rowCount() > 0) {
        m_panel->contactEdit()->clear();
    }
}

void DirectoryEntryEditor::checkContact()
{
    const QString contact = m_panel->contactEdit()->text();
    if (m_panel->mode() != EntryPanelMode::Add || !m_panel->partyEdit()->text().isEmpty() || contact.isEmpty())
        return;
    const RowStore &rows = directory().model()->rows();
    const int row = findDirectoryRow(rows, directory_columns::Contact, contact);
    if (row >= 0) {
        const QString party = rows.cell(row, directory_columns::Party);
        // Declining fills the party from the matching row; accepting leaves the party empty. Focus
        // moves to the item edit in every case that gets past the guard.
        if (!m_context.prompter->question(QString(), texts::contactOfOtherAddress()))
            m_panel->partyEdit()->setText(party);
    }
    m_panel->itemEdit()->setFocus();
}

// --- confirming ------------------------------------------------------------------------------

void DirectoryEntryEditor::confirm()
{
    if (m_confirming)
        return;
    m_confirming = true;
    // stop clears the flag on each early return; once the job is started, only end clears it.
    const auto stop = [this] { m_confirming = false; };

    // The copy that the whole confirmation works on.
    const DirectoryEntryKey form = m_panel->form();
    const bool modify = m_panel->mode() == EntryPanelMode::Modify;
    // Copied so that a later editSelectedEntry during the job cannot change which entry the job
    // modifies.
    const ShownDirectoryEntry edited = m_edited;

    bool orderPanelWasShown = false;
    // The sales order panel is closed before any check, so it stays closed even if the
    // confirmation stops early. Only a successful add reopens it.
    if (m_side == LedgerSide::Sales && m_context.salesOrderPanelShown && m_context.salesOrderPanelShown()) {
        if (m_context.closeSalesOrderPanel)
            m_context.closeSalesOrderPanel();
        orderPanelWasShown = true;
    }
    if (hasEmptyField(form)) {
        message(texts::noticeTitle(), texts::emptyField());
        return stop();
    }
    const RowStore &rows = directory().model()->rows();
    // Only an add asks about a contact already in the directory; declining the question stops the
    // confirmation.
    if (!modify && findDirectoryRow(rows, directory_columns::Contact, form.contact) >= 0
        && !m_context.prompter->question(texts::noticeTitle(), texts::contactExists()))
        return stop();
    if (refuseWhileBusy())
        return stop();
    RecordTable *directoryTable = table(false);
    RecordTable *detailTable = table(true);
    if (!directoryTable || !detailTable)
        return stop();

    // The holder is shared by the result callback and the reload callbacks. end releases it
    // explicitly, so the lock stays held until the reloads finish.
    auto hold = std::make_shared<BusyLock::Holder>(m_context.busyLock->hold());
    m_panel->confirmButton()->setEnabled(false);
    QProgressBar *bar = m_panel->progressBar();
    // The bar reaches its maximum only on Done; every other outcome hides it and resets it.
    bar->setMaximum(rows.rowCount() + progressExtra(m_side, modify));
    bar->setValue(0);
    bar->show();

    m_context.jobs->run(
        [directoryTable, detailTable, form, modify, edited](JobContext &job) {
            if (!modify)
                return addDirectoryEntry(*directoryTable, form);
            return modifyDirectoryEntry(*directoryTable, *detailTable, edited, form, [&job](int done, int total) {
                job.showMessage(texts::mergeProgress(done, total));
            });
        },
        [editor = QPointer<DirectoryEntryEditor>(this), form, modify, orderPanelWasShown, hold](EntryResult result) {
            if (editor)
                editor->finishConfirm(result, modify, form, orderPanelWasShown, hold);
        });
}

void DirectoryEntryEditor::finishConfirm(const EntryResult &result, bool modify, const DirectoryEntryKey &form,
                                         bool orderPanelWasShown, SharedHold hold)
{
    // Re-enabled first, whatever the outcome.
    m_panel->confirmButton()->setEnabled(true);
    const bool sales = m_side == LedgerSide::Sales;
    switch (result.outcome) {
    case EntryOutcome::Done:
        break;
    case EntryOutcome::Identical:
        hideProgress();
        message(texts::noticeTitle(), modify ? texts::identicalEntryOnModify() : texts::identicalEntry());
        return end(hold);
    case EntryOutcome::Refused:
        hideProgress();
        message(texts::noticeTitle(), texts::textRefused(result.field, result.error, result.fieldWidth));
        return end(hold);
    case EntryOutcome::ScanIncomplete:
        hideProgress();
        message(texts::noticeTitle(), texts::detailScanIncomplete());
        return end(hold);
    case EntryOutcome::WriteFailed:
        hideProgress();
        // A failed purchase add closes the panel under the sorry title. A failed sales add keeps
        // the panel open, and a failed modify reloads both lists before ending.
        if (!modify && !sales) {
            closePanel();
            message(texts::sorryTitle(), texts::writeFailed());
            return end(hold);
        }
        message(texts::noticeTitle(), texts::writeFailed());
        // A modification may have stored its new entry and moved some records: show the tables.
        return modify ? reload(true, [this, hold] { end(hold); }) : end(hold);
    default:
        // The entry being modified is gone: the list showed a stale row.
        hideProgress();
        message(texts::noticeTitle(), texts::entryVanished());
        return reload(false, [this, hold] { end(hold); });
    }

    m_panel->progressBar()->setValue(m_panel->progressBar()->maximum());
    // The panel is hidden with its edits intact for a sales add and for any modify. Only a
    // purchase add clears them here; openAddPanel clears them before the next add.
    m_panel->hide();
    hideProgress();
    if (!sales && !modify)
        closePanel();
    StatusReporter &status = *m_context.status;
    reload(modify, [this, modify, sales, form, orderPanelWasShown, hold, &status] {
        if (modify) {
            status.showMessage(texts::mergeFinished());
            // The merge box appears only on the purchase side; the sales side gets the status
            // message alone.
            if (!sales)
                message(texts::noticeTitle(), texts::mergeSucceeded());
        }
        // The forced load has rebuilt the categories from the new rows already.
        status.showMessage(modify ? texts::modified(m_side) : texts::added(m_side));
        end(hold);
        // Runs after end, so the lock is already free when the order panel reopens with the new
        // party.
        if (!modify && orderPanelWasShown && m_context.showSalesOrderPanel)
            m_context.showSalesOrderPanel(form.party);
    });
}

void DirectoryEntryEditor::reload(bool withDetail, std::function<void()> then)
{
    // The flag tells reloadLists whether the account still has this side's directory table. The
    // QPointer drops `then` if the editor is gone.
    reloadLists(*m_context.directories, *m_context.detailLists, m_side,
                withDetail ? ReloadedLists::DirectoryAndDetail : ReloadedLists::Directory, table(false) != nullptr,
                [editor = QPointer<DirectoryEntryEditor>(this), then = std::move(then)] {
                    if (editor)
                        then();
                });
}

void DirectoryEntryEditor::end(SharedHold hold)
{
    hold->release();
    m_confirming = false;
    emit finished();
}

// --- deleting --------------------------------------------------------------------------------

void DirectoryEntryEditor::deleteSelectedEntry()
{
    const int row = directory().currentRow();
    // Ignored without a prompt when no row is selected, a confirmation or deletion is running, or
    // the lock is held.
    if (row < 0 || m_confirming || m_context.busyLock->isBusy())
        return;
    const RowStore &rows = directory().model()->rows();
    // The entry is taken from the row selected before the question is shown.
    const ShownDirectoryEntry entry = shownDirectoryEntry(rows, row);
    if (!m_context.prompter->question(texts::warningTitle(), texts::deleteQuestion(m_side)))
        return;
    RecordTable *directoryTable = table(false);
    RecordTable *detailTable = table(true);
    // The lock is checked again, since the question came between the first check and the work.
    if (!directoryTable || !detailTable || m_context.busyLock->isBusy())
        return;

    // The same flag as confirm, so a deletion and a confirmation exclude each other.
    m_confirming = true;
    auto hold = std::make_shared<BusyLock::Holder>(m_context.busyLock->hold());
    m_context.jobs->run(
        [directoryTable, detailTable, entry](JobContext &job) {
            return deleteDirectoryEntry(*directoryTable, *detailTable, entry,
                                        [&job](int done, int total) { job.progress(done, total); });
        },
        [editor = QPointer<DirectoryEntryEditor>(this), hold](EntryResult result) {
            if (editor)
                editor->finishDelete(result, hold);
        });
}

void DirectoryEntryEditor::finishDelete(const EntryResult &result, SharedHold hold)
{
    m_context.status->setProgressValue(0);
    if (result.outcome == EntryOutcome::EntryMissing) {
        message(texts::noticeTitle(), texts::entryVanished());
        return reload(false, [this, hold] { end(hold); });
    }
    if (result.outcome == EntryOutcome::ScanIncomplete) {
        message(texts::noticeTitle(), texts::detailScanIncomplete());
        return end(hold);
    }
    // Every other outcome reloads both lists before the message. The message reports success only
    // for Done.
    reload(true, [this, hold, failed = result.outcome != EntryOutcome::Done] {
        if (failed) {
            message(texts::noticeTitle(), texts::writeFailed());
        } else {
            message(texts::noticeTitle(), texts::deleted());
        }
        end(hold);
    });
}
