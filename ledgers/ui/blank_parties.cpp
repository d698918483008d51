/*
 * Runs the blank-entry tools as chains of job-runner jobs framed by begin and end. begin refuses
 * while a run is active or the busy lock is held; otherwise it takes a busy-lock holder that every
 * callback in the chain captures. Whichever callback ends the chain calls end, which releases the
 * lock, clears m_running and emits finished. A deletion runs two jobs: a count shown in the status
 * bar, then, after blankCountShowMs, a fresh search that deletes, then a reload of both lists
 * before the outcome is reported.
 */
#include "ledgers/ui/blank_parties.h"

#include "common/store/account.h"
#include "common/ui/job_runner.h"
#include "common/ui/lists/column_content.h"
#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/prompter.h"
#include "common/ui/status_reporter.h"
#include "ledgers/core/blank_entries.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/directory_entry_texts.h"
#include "ledgers/core/directory_list_layout.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/list_reloads.h"

#include <QPointer>
#include <QTimer>

namespace texts = directory_entry_texts;

namespace {

struct SideTables {
    RecordTable *directory = nullptr;
    RecordTable *detail = nullptr;
};

// Gives both tables or neither: when the account is missing or lacks either table, both pointers
// stay null. begin checks the detail pointer and startDeletion checks the directory pointer to
// detect closed tables.
SideTables tablesOf(Account *account, LedgerSide side)
{
    const TableId directoryId = directoryTable(side);
    const TableId detailId = detailListLayout(side).list.table;
    if (!account || !account->has(directoryId) || !account->has(detailId))
        return {};
    return {&account->table(directoryId), &account->table(detailId)};
}

// Travels from the job to the UI callback. The rows and their measured column content are computed
// off the UI thread, so the callback only installs them.
struct ShownBlanks {
    BlankEntries blank;
    ColumnContent content;
};

} // namespace

BlankParties::BlankParties(const DirectoryEntriesContext &context, QObject *parent)
    : QObject(parent), m_context(context)
{
}

void BlankParties::showBlankCustomers()
{
    const SideTables tables = tablesOf(m_context.account(), LedgerSide::Sales);
    const SharedHold hold = begin(tables.detail);
    if (!hold)
        return;
    m_context.jobs->run(
        [tables](JobContext &job) {
            job.setProgressText(texts::blankAnalysisLabel());
            ShownBlanks shown;
            shown.blank = findBlankEntries(*tables.directory, *tables.detail, LedgerSide::Sales,
                                           [&job](int done, int total) { job.progress(done, total); });
            shown.content = measureColumnContent(shown.blank.rows);
            return shown;
        },
        [self = QPointer<BlankParties>(this), hold](ShownBlanks shown) {
            // Once the object is gone, the callback does nothing more.
            if (!self)
                return;
            DirectoryPage &customers = self->m_context.directories->customers();
            // The count must be read before the rows are moved into the model.
            const int count = shown.blank.rows.rowCount();
            customers.model()->setRows(std::move(shown.blank.rows));
            customers.list()->fitColumns(shown.content, false);
            customers.list()->show();
            self->m_context.status->setProgressValue(0);
            self->m_context.status->showMessage(texts::blankCount(count));
            self->end(hold);
        });
}

void BlankParties::deleteBlankCustomers()
{
    // Checked before the question as well as in begin, so the user is not asked about a run that
    // would be refused.
    if (m_running || m_context.busyLock->isBusy())
        return;
    if (!m_context.prompter->question(texts::noticeTitle(), texts::blankDeleteQuestion()))
        return;
    deleteBlankEntries(LedgerSide::Sales);
}

void BlankParties::deleteBlankSuppliers()
{
    deleteBlankEntries(LedgerSide::Purchase);
}

void BlankParties::deleteBlankEntries(LedgerSide side)
{
    const SideTables tables = tablesOf(m_context.account(), side);
    const SharedHold hold = begin(tables.detail);
    if (!hold)
        return;
    // First the count, shown for a while; the deletion then finds the blank entries anew.
    m_context.jobs->run(
        [tables, side](JobContext &job) {
            job.setProgressText(texts::blankAnalysisLabel());
            // Only the count is kept; the found entries are dropped because startDeletion searches
            // again right before deleting.
            return int(findBlankEntries(*tables.directory, *tables.detail, side,
                                        [&job](int done, int total) { job.progress(done, total); })
                           .records.size());
        },
        [self = QPointer<BlankParties>(this), side, hold](int count) {
            if (!self)
                return;
            self->m_context.status->setProgressValue(0);
            self->m_context.status->showMessage(texts::blankCount(count));
            // The timer is given self as its context, so the call is skipped if the object dies
            // during the wait. The captured hold keeps the busy lock taken for the whole pause.
            QTimer::singleShot(self->m_context.blankCountShowMs, self,
                               [self, side, hold] { self->startDeletion(side, hold); });
        });
}

void BlankParties::startDeletion(LedgerSide side, SharedHold hold)
{
    const SideTables tables = tablesOf(m_context.account(), side);
    // The tables may have closed during the wait; the chain then ends here and frees the lock.
    if (!tables.directory)
        return end(hold);
    m_context.jobs->run(
        [tables, side](JobContext &job) {
            job.setProgressText(texts::blankDeleteLabel());
            // Qualified with :: to call the free deletion function rather than this class's own
            // deleteBlankEntries(LedgerSide).
            return ::deleteBlankEntries(*tables.directory, *tables.detail, side,
                                        [&job](int done, int total) { job.progress(done, total); });
        },
        [self = QPointer<BlankParties>(this), side, hold](BlankDeletion deletion) {
            if (self)
                self->finishDeletion(side, deletion, hold);
        });
}

void BlankParties::finishDeletion(LedgerSide side, const BlankDeletion &deletion, SharedHold hold)
{
    m_context.status->setProgressValue(0);
    // The messages and end run in the reload callback, so finished is emitted only after both
    // lists have reloaded.
    reloadLists(*m_context.directories, *m_context.detailLists, side, ReloadedLists::DirectoryAndDetail,
                m_context.account() != nullptr,
                [self = QPointer<BlankParties>(this), deletion, hold] {
                    if (!self)
                        return;
                    // An incomplete read is reported first, then a write error; success is
                    // announced only when both are clean.
                    if (!deletion.complete) {
                        self->m_context.prompter->message(texts::noticeTitle(), texts::blankReadFailed());
                    } else if (deletion.error != TableError::None) {
                        self->m_context.prompter->message(texts::noticeTitle(), texts::writeFailed());
                    } else {
                        self->m_context.status->showMessage(texts::blankDeleteFinished());
                        self->m_context.prompter->message(texts::noticeTitle(), texts::blankDeleteDone());
                    }
                    self->end(hold);
                });
}

BlankParties::SharedHold BlankParties::begin(const RecordTable *detail)
{
    if (m_running || m_context.busyLock->isBusy() || !detail)
        return nullptr;
    m_running = true;
    // Shared so that each chained lambda can carry the same holder; end releases it explicitly.
    auto hold = std::make_shared<BusyLock::Holder>(m_context.busyLock->hold());
    // The progress bar is scaled to the detail table's record count.
    m_context.status->setProgressMaximum(detail->count());
    m_context.status->setProgressValue(0);
    return hold;
}

void BlankParties::end(SharedHold hold)
{
    hold->release();
    m_running = false;
    emit finished();
}
