#pragma once

#include "shell/ui/main_window_hooks.h"
#include "shell/ui/shell_services.h"

#include <vector>

class QApplication;

// A developer mode for scripts/screenshot, off the program's normal path: when the environment
// names a folder in ZELQUOR_SCREENSHOT_DIR, the program logs in to ZELQUOR_SCREENSHOT_ACCOUNT
// with ZELQUOR_SCREENSHOT_PASSWORD, writes PNGs of the login window and of every main page into
// the folder, and ends. With ZELQUOR_SCREENSHOT_CREATE=1 a missing account is created empty
// first. Prompts are not shown but written to standard error and cancelled.
bool screenshotModeRequested();
int runScreenshotMode(QApplication &app, ShellServices &services, std::vector<MainWindowInstaller> features);
