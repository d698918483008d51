#pragma once

// The two application-wide keys and what they open on the two ledger pages.
enum class Hotkey { F3, F4 };

enum class HotkeyAction {
    None,
    OpenAddSupplierPanel,   // F3 on the purchase page
    OpenPurchaseOrderPanel, // F4 on the purchase page
    OpenAddCustomerPanel,   // F3 on the sales page
    OpenSalesOrderPanel,    // F4 on the sales page
};

// Nothing while a job holds the busy lock, and nothing on pages other than 0 and 1.
HotkeyAction hotkeyAction(Hotkey key, int currentPage, bool busy);
