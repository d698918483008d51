#include "app/main_window_features.h"

#include "ledgers/ui/detail_lists.h"
#include "ledgers/ui/ledgers_installer.h"
#include "reports/ui/reports_installer.h"
#include "shell/ui/shell_features.h"

MakerContact makerContact()
{
    return {QUrl(QStringLiteral("https://zelquor.example.com/")), QStringLiteral("400-000-0000")};
}

std::vector<MainWindowInstaller> mainWindowFeatures()
{
    return {[](MainWindow &window, MainWindowHooks &hooks) {
        Ledgers *ledgers = installLedgers(window, hooks);
        installReports(window, hooks, *ledgers);
        installShellFeatures(window, hooks);
    }};
}

EarlyTableWork loginEarlyWork(const QString &accountFolder)
{
    return earlySalesListLoad(accountFolder);
}
