#pragma once

#include "shell/ui/main_window_hooks.h"

class DetailLists;

// Builds the detail lists into a new main window and plugs their loaders into its hooks
// (loadPurchaseList, loadSalesList). Usable as a MainWindowInstaller as it is; the result, owned
// by the window, is for features installed after it that call into the lists.
DetailLists *installDetailLists(MainWindow &window, MainWindowHooks &hooks);
