#pragma once

#include "shell/ui/main_window_hooks.h"
#include "shell/ui/shell_services.h"

#include <vector>

// The maker's contact details shown and opened by the program.
MakerContact makerContact();

// The features installed into every main window, in order. Each later feature adds its installer
// here; the frame's stand-ins cover whatever is not installed. The ledger, the screenshot program
// and the layout tests all build their windows from this one list.
std::vector<MainWindowInstaller> mainWindowFeatures();

// What the login starts on an account's tables while the others open (ShellServices).
EarlyTableWork loginEarlyWork(const QString &accountFolder);
