#pragma once

#include "shell/ui/main_window_hooks.h"

class Ledgers;
class OrderEntry;

// Builds the two order panels into a new main window and plugs them in: F4 on the purchase and
// the sales page (openPurchaseOrderPanel, openSalesOrderPanel), the page switches' panel closing
// (added to the closers installed before), the directories' buttons 按钮_添加进货单 and
// 按钮_添加销售单, and the entries 添加进货单 and 添加销售单 of the directories' pop-up menus.
// Needs the detail lists and the directories of `ledgers`, installed before it.
//
// The result, owned by the window, is for features that call into the panels (the party entry).
OrderEntry *installOrderEntry(MainWindow &window, MainWindowHooks &hooks, Ledgers &ledgers);
