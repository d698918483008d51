#pragma once

#include "shell/ui/main_window_hooks.h"

class Ledgers;

// Installs the trading ledgers into a new main window, in order: the detail lists, then the
// directories over them; later ledger features are installed here after these. Usable as a
// MainWindowInstaller as it is; the result, owned by the window, holds what was built.
Ledgers *installLedgers(MainWindow &window, MainWindowHooks &hooks);
