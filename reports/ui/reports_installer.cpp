#include "reports/ui/reports_installer.h"

#include "reports/ui/reports.h"
#include "shell/ui/main_window.h"

Reports *installReports(MainWindow &window, MainWindowHooks &hooks, Ledgers &ledgers)
{
    Q_UNUSED(hooks);
    Q_UNUSED(ledgers);
    auto *reports = new Reports(&window);
    return reports;
}
