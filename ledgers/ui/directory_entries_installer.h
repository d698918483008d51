#pragma once

#include "shell/ui/main_window_hooks.h"

class DirectoryEntries;
class Ledgers;

// Builds the directory entry panels, the merge panels and the blank-party tools into a new main
// window and plugs them in: F3 on the purchase and the sales page (openAddSupplierPanel,
// openAddCustomerPanel), the buttons 按钮_添加进货商 and 按钮_添加销售商, the page switches' panel
// closing (chained with the closers installed before), and the entries of the directories' pop-up
// menus (添加…商, 删除, 修改, 合并数据（数据迁移）, the blank-party entries). Needs the detail lists
// and the directories of `ledgers`, installed before it; uses the sales order panel when order
// entry is installed.
DirectoryEntries *installDirectoryEntries(MainWindow &window, MainWindowHooks &hooks, Ledgers &ledgers);
