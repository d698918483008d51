#pragma once

#include "common/store/ledger_side.h"
#include "ledgers/ui/directories_context.h"

#include <QObject>

class DirectoryPage;
class PartyRecordViews;

// The supplier and customer directories of the main window (pages 进货 and 销售) and the views of
// one party's records that their rows open: the one object that the composition builds, and the
// routines that the frame and other features call. Each routine forwards to the directory or
// view of its side.
//
// Thread rules: UI thread only.
class Directories : public QObject {
    Q_OBJECT

public:
    explicit Directories(const DirectoriesContext &context, QObject *parent = nullptr);

    DirectoryPage &suppliers() const { return *m_suppliers; }
    DirectoryPage &customers() const { return *m_customers; }
    DirectoryPage &page(LedgerSide side) const { return side == LedgerSide::Sales ? *m_customers : *m_suppliers; }
    PartyRecordViews &recordViews() const { return *m_views; }

    void loadSupplierDirectory(bool forceReload);
    void loadCustomerDirectory(bool forceReload);
    void refreshSupplierDirectory();
    void refreshCustomerDirectory();
    void refreshSupplierCategories();
    void refreshCustomerCategories(bool showProgress);

    void showCustomerSales();
    void showContactSales();
    void showSupplierPurchases();
    void showContactPurchases();
    void showCustomerEntrySales();
    void showSupplierEntryPurchases();

private:
    void connectPage(DirectoryPage &page);

    DirectoryPage *m_suppliers = nullptr;
    DirectoryPage *m_customers = nullptr;
    PartyRecordViews *m_views = nullptr;
};
