#pragma once

#include "common/store/ledger_side.h"
#include "common/ui/busy_lock.h"
#include "ledgers/core/directory_entry_store.h"
#include "ledgers/ui/directory_entries_context.h"

#include <QObject>

#include <memory>
#include <optional>

class DirectoryPage;
class MergePanel;

// Merges of the entries of one directory through its merge panel: the selected entry (MergedCode)
// goes away and its detail records move to the entry picked in the panel (TargetCode). The
// supplier and the customer side are two objects of this class.
//
// The panel holds the busy lock while it is open; the merge takes it from OK until the lists it
// changed have been reloaded in full. The table work runs on the job runner (mergeDirectoryEntries)
// and finds both entries by the codes and texts their rows showed, so a stale list or a code that
// several entries hold can neither lose nor misplace a record.
//
// Thread rules: UI thread only.
class DirectoryMerger : public QObject {
    Q_OBJECT

public:
    DirectoryMerger(LedgerSide side, const DirectoryEntriesContext &context, QObject *parent = nullptr);

    LedgerSide side() const { return m_side; }
    MergePanel &panel() const { return *m_panel; }
    QString mergedCode() const;
    QString targetCode() const;
    bool isMerging() const { return m_merging; }

    // OpenCustomerMergePanel / OpenSupplierMergePanel: for the selected directory row.
    void openPanel();
    // PickCustomerMergeTarget / PickSupplierMergeTarget: row `row` of the merge list.
    void pickTarget(int row);
    // MergeCustomerEntries / MergeSupplierEntries: the panel's OK.
    void merge();
    // CloseCustomerMergePanel / CloseSupplierMergePanel.
    void closePanel();

signals:
    // A merge has ended, its reloads included.
    void finished();

private:
    using SharedHold = std::shared_ptr<BusyLock::Holder>;

    DirectoryPage &directory() const;
    void message(const QString &text);
    void finishMerge(const EntryResult &result, SharedHold hold);
    void reload(bool withDetail, std::function<void()> then);
    void end(SharedHold hold);

    const LedgerSide m_side;
    DirectoryEntriesContext m_context;
    MergePanel *m_panel = nullptr;
    BusyLock::Holder m_panelHold;
    // The texts of the merged row and of the picked target row (none before a pick); their codes
    // are the panel's labels.
    DirectoryEntryKey m_mergedKey;
    std::optional<DirectoryEntryKey> m_targetKey;
    bool m_merging = false;
};
