/*
 * Merges one directory entry into another through a merge panel. openPanel records the selected
 * row's key and code, pickTarget records the target picked in the panel, and merge copies both and
 * runs mergeDirectoryEntries on the job runner. The busy lock is held by m_panelHold while the
 * panel is open and by a shared holder from OK until finishMerge's reloads end. finishMerge maps
 * each outcome to a message and a reload, and end then releases the holder and clears m_merging.
 */
#include "ledgers/ui/directory_merger.h"

#include "common/store/account.h"
#include "common/ui/job_runner.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/prompter.h"
#include "common/ui/status_reporter.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/directory_entry_texts.h"
#include "ledgers/core/directory_list_layout.h"
#include "ledgers/core/directory_merge.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/list_reloads.h"
#include "ledgers/ui/merge_panel.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace texts = directory_entry_texts;

namespace {
constexpr QPoint PanelPlace(344, 192);
} // namespace

DirectoryMerger::DirectoryMerger(LedgerSide side, const DirectoryEntriesContext &context, QObject *parent)
    : QObject(parent), m_side(side), m_context(context)
{
    m_panel = new MergePanel(side, context.window);
    connect(m_panel, &MergePanel::targetRowChanged, this, &DirectoryMerger::pickTarget);
    connect(m_panel->confirmButton(), &QPushButton::clicked, this, &DirectoryMerger::merge);
    connect(m_panel->cancelButton(), &QPushButton::clicked, this, &DirectoryMerger::closePanel);
}

DirectoryPage &DirectoryMerger::directory() const
{
    return m_context.directories->page(m_side);
}

QString DirectoryMerger::mergedCode() const
{
    return m_panel->mergedCodeLabel()->text();
}

QString DirectoryMerger::targetCode() const
{
    return m_panel->targetCodeLabel()->text();
}

void DirectoryMerger::message(const QString &text)
{
    m_context.prompter->message(texts::noticeTitle(), text);
}

void DirectoryMerger::openPanel()
{
    const int row = directory().currentRow();
    // No row selected, a merge running or the lock held: the panel does not open.
    if (row < 0 || m_merging || m_context.busyLock->isBusy())
        return;
    const RowStore &rows = directory().model()->rows();
    m_panel->mergedCodeLabel()->setText(rows.cell(row, directory_columns::Code));
    // The target label and key are cleared, so OK without a pick gets the no-target message.
    m_panel->targetCodeLabel()->clear();
    m_mergedKey = directoryEntryKey(rows, row);
    m_targetKey.reset();
    // Held while the panel is open and released in closePanel, so no other job starts while rows
    // are being picked.
    m_panelHold = m_context.busyLock->hold();
    m_panel->showRows(rows);
    m_panel->move(PanelPlace);
    m_panel->show();
    m_panel->raise();
}

void DirectoryMerger::pickTarget(int row)
{
    // Targets come from the panel's own copy of the rows, which may differ from the directory's
    // current rows.
    const RowStore &rows = m_panel->model()->rows();
    m_panel->targetCodeLabel()->setText(rows.cell(row, directory_columns::Code));
    m_targetKey = directoryEntryKey(rows, row);
}

void DirectoryMerger::closePanel()
{
    m_panel->mergedCodeLabel()->clear();
    m_panel->targetCodeLabel()->clear();
    m_mergedKey = {};
    m_targetKey.reset();
    m_panel->clearRows();
    m_panel->hide();
    m_panelHold.release();
}

void DirectoryMerger::merge()
{
    if (m_merging)
        return;
    // A code may be empty or held by several entries: the row's texts tell them apart.
    const ShownDirectoryEntry merged{mergedCode(), m_mergedKey};
    if (!m_targetKey) {
        message(texts::mergeWithoutTarget());
        return;
    }
    const ShownDirectoryEntry target{targetCode(), *m_targetKey};
    // Compares code and texts, so two rows that share a code but differ in texts count as
    // different entries.
    if (merged == target) {
        message(texts::mergeIntoItself());
        return;
    }
    Account *account = m_context.account();
    const TableId directoryId = directoryTable(m_side);
    const TableId detailId = detailListLayout(m_side).list.table;
    // With no account or a missing table, nothing happens and the panel stays open.
    if (!account || !account->has(directoryId) || !account->has(detailId))
        return;
    RecordTable *directoryTable = &account->table(directoryId);
    RecordTable *detailTable = &account->table(detailId);

    // Taken before the panel lets its own hold go, so the lock stays on until the reloads end.
    m_merging = true;
    auto hold = std::make_shared<BusyLock::Holder>(m_context.busyLock->hold());
    // closePanel clears the keys and the panel's hold; merged and target were copied before this
    // call.
    closePanel();
    m_context.jobs->run(
        [directoryTable, detailTable, merged, target](JobContext &job) {
            return mergeDirectoryEntries(*directoryTable, *detailTable, merged, target, [&job](int done, int total) {
                job.showMessage(texts::mergeProgress(done, total));
            });
        },
        [merger = QPointer<DirectoryMerger>(this), hold](EntryResult result) {
            if (merger)
                merger->finishMerge(result, hold);
        });
}

void DirectoryMerger::finishMerge(const EntryResult &result, SharedHold hold)
{
    // Resets the progress the job reported, whatever the outcome.
    m_context.status->setProgressValue(0);
    switch (result.outcome) {
    case EntryOutcome::Done:
        return reload(true, [this, hold] {
            m_context.status->showMessage(texts::mergeFinished());
            // The success box appears only on the purchase side; the status message is shown on
            // both.
            if (m_side == LedgerSide::Purchase)
                message(texts::mergeSucceeded());
            end(hold);
        });
    // When either entry is missing, only the directory is reloaded, since no record was moved.
    case EntryOutcome::EntryMissing:
        message(texts::mergedEntryVanished());
        return reload(false, [this, hold] { end(hold); });
    case EntryOutcome::TargetMissing:
        message(texts::mergeTargetVanished());
        return reload(false, [this, hold] { end(hold); });
    case EntryOutcome::Refused:
        message(texts::textRefused(result.field, result.error, result.fieldWidth));
        return end(hold);
    case EntryOutcome::SameEntry:
        message(texts::mergeIntoItself());
        return end(hold);
    case EntryOutcome::ScanIncomplete:
        message(texts::detailScanIncomplete());
        return end(hold);
    case EntryOutcome::NoTarget:
        message(texts::mergeWithoutTarget());
        return end(hold);
    // These outcomes and any other value fall through to the write-failed message and a reload of
    // both lists.
    case EntryOutcome::Identical:
    case EntryOutcome::WriteFailed:
        break;
    }
    message(texts::writeFailed());
    reload(true, [this, hold] { end(hold); });
}

void DirectoryMerger::reload(bool withDetail, std::function<void()> then)
{
    reloadLists(*m_context.directories, *m_context.detailLists, m_side,
                withDetail ? ReloadedLists::DirectoryAndDetail : ReloadedLists::Directory,
                m_context.account() != nullptr,
                [merger = QPointer<DirectoryMerger>(this), then = std::move(then)] {
                    if (merger)
                        then();
                });
}

void DirectoryMerger::end(SharedHold hold)
{
    hold->release();
    m_merging = false;
    emit finished();
}
