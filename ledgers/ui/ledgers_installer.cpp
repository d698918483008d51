#include "ledgers/ui/ledgers_installer.h"

#include "ledgers/ui/cell_editing.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_lists.h"
#include "ledgers/ui/detail_lists_installer.h"
#include "ledgers/ui/directories.h"
#include "ledgers/ui/directories_installer.h"
#include "ledgers/ui/directory_page.h"
#include "ledgers/ui/directory_search_box.h"
#include "ledgers/ui/directory_entries_installer.h"
#include "ledgers/ui/ledgers.h"
#include "ledgers/ui/list_filter_panels.h"
#include "ledgers/ui/lunar_tools.h"
#include "ledgers/ui/order_entry_installer.h"
#include "shell/ui/main_window.h"

#include <QLineEdit>
#include <QPointer>

Ledgers *installLedgers(MainWindow &window, MainWindowHooks &hooks)
{
    auto *ledgers = new Ledgers(&window);
    ledgers->detailLists = installDetailLists(window, hooks);
    ledgers->directories = installDirectories(window, hooks, *ledgers->detailLists);

    // A double click on a sales row's customer searches the customer directory for it: the search
    // edit's change runs the search.
    ledgers->detailLists->sales().cellEditing()->partySearchRequested =
        [search = QPointer<QLineEdit>(ledgers->directories->customers().search()->edit())](const QString &party) {
            if (search)
                search->setText(party);
        };

    // Order entry: the purchase and sales order panels over the lists and directories above.
    ledgers->orderEntry = installOrderEntry(window, hooks, *ledgers);

    // Directory entries: add, modify and delete entries, merges and blank parties.
    ledgers->directoryEntries = installDirectoryEntries(window, hooks, *ledgers);

    // The list filters: the advanced filters of both lists and the date filter.
    ledgers->listFilters = installListFilters(window, hooks, *ledgers->detailLists);

    // The hidden lunar-calendar tools on the customer directory's buttons.
    ledgers->lunarTools = new LunarTools(window, *ledgers);
    return ledgers;
}
