#pragma once

#include "shell/ui/main_window_hooks.h"

class Ledgers;
class Reports;

// Installs the reports into a new main window after the ledgers, which they read and extend
// (print and export entries of the detail and directory lists). The result is owned by the window.
Reports *installReports(MainWindow &window, MainWindowHooks &hooks, Ledgers &ledgers);
