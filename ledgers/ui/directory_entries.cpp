/*
 * Owns one entry editor and one merger per side, plus the shared blank-party tools. All are built
 * from the same context and parented to this object. Each public routine forwards to the supplier
 * (purchase side) or customer (sales side) object. The ...IfShown variants close a panel only when
 * it is not hidden, so page switches can call them whatever state the panels are in.
 */
#include "ledgers/ui/directory_entries.h"

#include "ledgers/ui/blank_parties.h"
#include "ledgers/ui/directory_entry_editor.h"
#include "ledgers/ui/directory_merger.h"
#include "ledgers/ui/entry_panel.h"
#include "ledgers/ui/merge_panel.h"

DirectoryEntries::DirectoryEntries(const DirectoryEntriesContext &context, QObject *parent)
    : QObject(parent)
{
    m_suppliers = new DirectoryEntryEditor(LedgerSide::Purchase, context, this);
    m_customers = new DirectoryEntryEditor(LedgerSide::Sales, context, this);
    m_supplierMerger = new DirectoryMerger(LedgerSide::Purchase, context, this);
    m_customerMerger = new DirectoryMerger(LedgerSide::Sales, context, this);
    m_blank = new BlankParties(context, this);
}

DirectoryEntryEditor &DirectoryEntries::editor(LedgerSide side) const
{
    // Sales selects the customer editor; any other side selects the supplier editor.
    return side == LedgerSide::Sales ? *m_customers : *m_suppliers;
}

DirectoryMerger &DirectoryEntries::merger(LedgerSide side) const
{
    // Sales selects the customer merger; any other side selects the supplier merger.
    return side == LedgerSide::Sales ? *m_customerMerger : *m_supplierMerger;
}

void DirectoryEntries::openAddSupplierPanel() { m_suppliers->openAddPanel(); }
void DirectoryEntries::openAddCustomerPanel() { m_customers->openAddPanel(); }
void DirectoryEntries::editSupplierEntry() { m_suppliers->editSelectedEntry(); }
void DirectoryEntries::editCustomerEntry() { m_customers->editSelectedEntry(); }
void DirectoryEntries::confirmSupplierEntry() { m_suppliers->confirm(); }
void DirectoryEntries::confirmCustomerEntry() { m_customers->confirm(); }
void DirectoryEntries::closeSupplierEntryPanel() { m_suppliers->closePanel(); }
void DirectoryEntries::closeCustomerEntryPanel() { m_customers->closePanel(); }
void DirectoryEntries::deleteSupplierEntry() { m_suppliers->deleteSelectedEntry(); }
void DirectoryEntries::deleteCustomerEntry() { m_customers->deleteSelectedEntry(); }

void DirectoryEntries::openSupplierMergePanel() { m_supplierMerger->openPanel(); }
void DirectoryEntries::openCustomerMergePanel() { m_customerMerger->openPanel(); }
void DirectoryEntries::mergeSupplierEntries() { m_supplierMerger->merge(); }
void DirectoryEntries::mergeCustomerEntries() { m_customerMerger->merge(); }
void DirectoryEntries::closeSupplierMergePanel() { m_supplierMerger->closePanel(); }
void DirectoryEntries::closeCustomerMergePanel() { m_customerMerger->closePanel(); }

// Only customers have a routine to show blank entries; both sides have one to delete them.
void DirectoryEntries::showBlankCustomers() { m_blank->showBlankCustomers(); }
void DirectoryEntries::deleteBlankCustomers() { m_blank->deleteBlankCustomers(); }
void DirectoryEntries::deleteBlankSuppliers() { m_blank->deleteBlankSuppliers(); }

void DirectoryEntries::closeSupplierEntryPanelIfShown()
{
    // isHidden is true only after an explicit hide, so a panel shown on a page that is not on
    // screen still counts as shown and is closed.
    if (!m_suppliers->panel().isHidden())
        m_suppliers->closePanel();
}

void DirectoryEntries::closeCustomerEntryPanelIfShown()
{
    // Same test as for suppliers: an explicitly hidden panel is left alone.
    if (!m_customers->panel().isHidden())
        m_customers->closePanel();
}

void DirectoryEntries::closeSupplierMergePanelIfShown()
{
    // The merge panel is closed only when it is not explicitly hidden.
    if (!m_supplierMerger->panel().isHidden())
        m_supplierMerger->closePanel();
}

void DirectoryEntries::closeCustomerMergePanelIfShown()
{
    // The customer merge panel follows the same rule.
    if (!m_customerMerger->panel().isHidden())
        m_customerMerger->closePanel();
}
