#pragma once

#include "shell/ui/main_window_hooks.h"

// Installs the shell's own features on the main window: the lock screen and tray, backup and
// restore, and the account settings of page 5.
void installShellFeatures(MainWindow &window, MainWindowHooks &hooks);
