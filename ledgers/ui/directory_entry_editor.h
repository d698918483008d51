#pragma once

#include "common/store/ledger_side.h"
#include "common/ui/busy_lock.h"
#include "ledgers/core/directory_entry_store.h"
#include "ledgers/ui/directory_entries_context.h"

#include <QObject>

#include <memory>

class DirectoryPage;
class EntryPanel;
class RecordTable;

// Adds, modifies and deletes the entries of one directory (进货目录 or 销售目录) through its entry
// panel, and gives the panel its hints. The supplier and the customer side are two objects of
// this class; where they differ the side decides.
//
// A confirmation works on a copy of the panel's texts taken when OK is pressed, and runs once at
// a time. Its table work (the check for an identical entry against the table, the append, and
// for a modification the merge of the old entry into the new one) runs on the job runner under
// the busy lock, which stays held until the lists it changed have been reloaded in full. A
// deletion works the same way.
//
// Thread rules: UI thread only.
class DirectoryEntryEditor : public QObject {
    Q_OBJECT

public:
    DirectoryEntryEditor(LedgerSide side, const DirectoryEntriesContext &context, QObject *parent = nullptr);

    LedgerSide side() const { return m_side; }
    EntryPanel &panel() const { return *m_panel; }
    // EditedEntryCode: the 系统编码 of the entry the panel was last opened on in modify mode.
    const QString &editedEntryCode() const { return m_edited.code; }
    bool isConfirming() const { return m_confirming; }

    // OpenAddCustomerPanel / OpenAddSupplierPanel.
    void openAddPanel();
    // EditCustomerEntry / EditSupplierEntry: the selected directory row in modify mode.
    void editSelectedEntry();
    // ConfirmCustomerEntry / ConfirmSupplierEntry.
    void confirm();
    // CloseCustomerEntryPanel / CloseSupplierEntryPanel.
    void closePanel();
    // DeleteCustomerEntry / DeleteSupplierEntry: the selected entry and every record of its key.
    void deleteSelectedEntry();

    // CheckCustomerAddress / CheckSupplierAddress: the 厂商地址 edit was left.
    void checkParty();
    // CheckCustomerContact (customer panel only): the 联系方式 edit was changed.
    void checkContact();

signals:
    // A confirmation or deletion has ended, its reloads included.
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using SharedHold = std::shared_ptr<BusyLock::Holder>;

    DirectoryPage &directory() const;
    RecordTable *table(bool detail) const;
    bool refuseWhileBusy();
    void message(const QString &title, const QString &text);
    void finishConfirm(const EntryResult &result, bool modify, const DirectoryEntryKey &form, bool orderPanelWasShown,
                       SharedHold hold);
    void finishDelete(const EntryResult &result, SharedHold hold);
    // Reloads the lists of this side and then runs `then`.
    void reload(bool withDetail, std::function<void()> then);
    void end(SharedHold hold);
    void hideProgress();

    const LedgerSide m_side;
    DirectoryEntriesContext m_context;
    EntryPanel *m_panel = nullptr;
    ShownDirectoryEntry m_edited; // the code and texts of the row the modify panel was opened on
    bool m_confirming = false;
};
