#pragma once

#include "shell/ui/main_window_hooks.h"

class DetailLists;
class Directories;

// Builds the directory lists into a new main window, over the detail lists that their record
// views fill, and plugs their loaders into its hooks (loadSupplierDirectory,
// loadCustomerDirectory). The result is owned by the window.
Directories *installDirectories(MainWindow &window, MainWindowHooks &hooks, DetailLists &detailLists);
