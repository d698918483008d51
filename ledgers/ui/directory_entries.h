#pragma once

#include "common/store/ledger_side.h"
#include "ledgers/ui/directory_entries_context.h"

#include <QObject>

class BlankParties;
class DirectoryEntryEditor;
class DirectoryMerger;

// The entries of the supplier and customer directories: their entry panels (add, modify,
// delete), their merges and the blank-party tools. The one object that the composition builds,
// with the routines that the frame, the menus and other features call; each forwards to the
// editor or merger of its side.
//
// Thread rules: UI thread only.
class DirectoryEntries : public QObject {
    Q_OBJECT

public:
    explicit DirectoryEntries(const DirectoryEntriesContext &context, QObject *parent = nullptr);

    DirectoryEntryEditor &editor(LedgerSide side) const;
    DirectoryMerger &merger(LedgerSide side) const;
    BlankParties &blankParties() const { return *m_blank; }

    void openAddSupplierPanel();
    void openAddCustomerPanel();
    void editSupplierEntry();
    void editCustomerEntry();
    void confirmSupplierEntry();
    void confirmCustomerEntry();
    void closeSupplierEntryPanel();
    void closeCustomerEntryPanel();
    void deleteSupplierEntry();
    void deleteCustomerEntry();

    void openSupplierMergePanel();
    void openCustomerMergePanel();
    void mergeSupplierEntries();
    void mergeCustomerEntries();
    void closeSupplierMergePanel();
    void closeCustomerMergePanel();

    void showBlankCustomers();
    void deleteBlankCustomers();
    void deleteBlankSuppliers();

    // The page switches: each of this feature's panels of the page that is visible is cancelled.
    void closeSupplierEntryPanelIfShown();
    void closeCustomerEntryPanelIfShown();
    void closeSupplierMergePanelIfShown();
    void closeCustomerMergePanelIfShown();

private:
    DirectoryEntryEditor *m_suppliers = nullptr;
    DirectoryEntryEditor *m_customers = nullptr;
    DirectoryMerger *m_supplierMerger = nullptr;
    DirectoryMerger *m_customerMerger = nullptr;
    BlankParties *m_blank = nullptr;
};
