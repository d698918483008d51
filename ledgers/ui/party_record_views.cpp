/*
 * Turns a directory row or key into a filtered detail list. show uses the directory's current row,
 * showRow checks that row against the directory's row store and builds its key, and showKey scans
 * the side's detail table on the job runner and hands the found rows to the detail page. The
 * busy-lock hold is shared with the completion callback, which releases it and resets progress.
 */
#include "ledgers/ui/party_record_views.h"

#include "common/store/account.h"
#include "common/ui/busy_lock.h"
#include "common/ui/job_runner.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/status_reporter.h"
#include "ledgers/core/party_record_view_texts.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_lists.h"
#include "ledgers/ui/directory_page.h"

#include <QPointer>

#include <memory>

PartyRecordViews::PartyRecordViews(const DirectoriesContext &context, DirectoryPage &suppliers,
                                   DirectoryPage &customers, QObject *parent)
    : QObject(parent), m_context(context), m_suppliers(suppliers), m_customers(customers)
{
}

DirectoryPage &PartyRecordViews::directory(PartyRecordView view) const
{
    // Sales views read the customers directory; every other side reads the suppliers.
    return partyRecordViewSide(view) == LedgerSide::Sales ? m_customers : m_suppliers;
}

void PartyRecordViews::show(PartyRecordView view)
{
    showRow(view, directory(view).currentRow());
}

void PartyRecordViews::showRow(PartyRecordView view, int row)
{
    const RowStore &rows = directory(view).model()->rows();
    // A missing current row (negative) or a row past the end returns without a view.
    if (row < 0 || row >= rows.rowCount())
        return;
    showKey(view, directoryEntryKey(rows, row));
}

void PartyRecordViews::showKey(PartyRecordView view, const DirectoryEntryKey &key)
{
    if (!partyRecordViewApplies(view, key) || !m_context.detailLists)
        return;
    DetailListPage &page = m_context.detailLists->page(partyRecordViewSide(view));
    Account *account = m_context.account ? m_context.account() : nullptr;
    const TableId id = page.layout().list.table;
    // Without an open account holding the page's table, this returns before the lock is taken.
    if (!account || !account->has(id))
        return;
    const RecordTable *table = &account->table(id);

    // Kept in a shared pointer so the completion lambda, which is copied, still owns the hold
    // until it calls release.
    auto hold = std::make_shared<BusyLock::Holder>(m_context.busyLock->hold());
    StatusReporter *status = m_context.status;
    status->setProgressMaximum(table->count());
    status->setProgressValue(0);
    const QString progressLabel = party_record_view_texts::progressLabel(view, key);
    page.showSubset(
        [table, view, key, progressLabel](JobContext &job) {
            job.setProgressText(progressLabel);
            PartyRecords found = scanPartyRecordView(*table, view, key, [&job](int record, int total) {
                job.progress(record, total);
            });
            return std::move(found.rows);
        },
        [views = QPointer<PartyRecordViews>(this), status, view, key, hold] {
            status->showMessage(party_record_view_texts::finished(view, key));
            status->setProgressValue(0);
            hold->release();
            // The QPointer is null once this object is destroyed, so the signal is skipped then,
            // while the status and lock are still reset.
            if (views)
                emit views->viewShown(view);
        });
}
