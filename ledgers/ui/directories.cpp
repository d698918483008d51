/*
 * Builds the supplier and customer DirectoryPage objects and the PartyRecordViews over both, all
 * parented to this object. It then routes each page's menu choices and row requests to the record
 * view of that page's side. The public routines are one-line forwards to the page or the views.
 * refreshSupplierCategories always passes true for progress, while the customer variant takes the
 * flag from its caller.
 */
#include "ledgers/ui/directories.h"

#include "ledgers/core/party_record_view.h"
#include "ledgers/ui/directory_menu.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/party_record_views.h"

Directories::Directories(const DirectoriesContext &context, QObject *parent)
    : QObject(parent)
{
    // The constructor expects both pages and all these services to be set; the checks run only in
    // debug builds.
    Q_ASSERT(context.purchasePage && context.salesPage);
    Q_ASSERT(context.busyLock && context.status && context.jobs && context.account && context.detailLists);
    m_suppliers = new DirectoryPage(LedgerSide::Purchase, context, this);
    m_customers = new DirectoryPage(LedgerSide::Sales, context, this);
    // The views are built after both pages because they take references to them.
    m_views = new PartyRecordViews(context, *m_suppliers, *m_customers, this);
    connectPage(*m_suppliers);
    connectPage(*m_customers);
}

void Directories::connectPage(DirectoryPage &page)
{
    // Each side maps to its own three views: a sales page to the customer, contact and
    // customer-entry sales views, and a purchase page to the matching purchase views.
    const bool sales = page.side() == LedgerSide::Sales;
    const PartyRecordView partyView = sales ? PartyRecordView::CustomerSales : PartyRecordView::SupplierPurchases;
    const PartyRecordView contactView = sales ? PartyRecordView::ContactSales : PartyRecordView::ContactPurchases;
    const PartyRecordView entryView = sales ? PartyRecordView::CustomerEntrySales
                                            : PartyRecordView::SupplierEntryPurchases;
    // The view kind is captured by value, so each connection shows the view of its own page's
    // side.
    connect(page.menu(), &DirectoryMenu::partyRecordsChosen, this, [this, partyView] { m_views->show(partyView); });
    connect(page.menu(), &DirectoryMenu::contactRecordsChosen, this,
            [this, contactView] { m_views->show(contactView); });
    // The requested row is passed unchanged to showRow along with the side's entry view.
    connect(&page, &DirectoryPage::entryRecordsRequested, this,
            [this, entryView](int row) { m_views->showRow(entryView, row); });
}

void Directories::loadSupplierDirectory(bool forceReload) { m_suppliers->load(forceReload); }
void Directories::loadCustomerDirectory(bool forceReload) { m_customers->load(forceReload); }
void Directories::refreshSupplierDirectory() { m_suppliers->refresh(); }
void Directories::refreshCustomerDirectory() { m_customers->refresh(); }
void Directories::refreshSupplierCategories() { m_suppliers->refreshCategories(true); }
void Directories::refreshCustomerCategories(bool showProgress) { m_customers->refreshCategories(showProgress); }

void Directories::showCustomerSales() { m_views->show(PartyRecordView::CustomerSales); }
void Directories::showContactSales() { m_views->show(PartyRecordView::ContactSales); }
void Directories::showSupplierPurchases() { m_views->show(PartyRecordView::SupplierPurchases); }
void Directories::showContactPurchases() { m_views->show(PartyRecordView::ContactPurchases); }
void Directories::showCustomerEntrySales() { m_views->show(PartyRecordView::CustomerEntrySales); }
void Directories::showSupplierEntryPurchases() { m_views->show(PartyRecordView::SupplierEntryPurchases); }
