#include "ledgers/ui/ledgers_installer.h"

#include "ledgers/ui/detail_lists_installer.h"
#include "ledgers/ui/directories_installer.h"
#include "ledgers/ui/ledgers.h"
#include "shell/ui/main_window.h"

Ledgers *installLedgers(MainWindow &window, MainWindowHooks &hooks)
{
    auto *ledgers = new Ledgers(&window);
    ledgers->detailLists = installDetailLists(window, hooks);
    ledgers->directories = installDirectories(window, hooks, *ledgers->detailLists);
    return ledgers;
}
