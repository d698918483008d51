/*
 * Fills a DirectoriesContext from the main window and the given detail lists, and builds the
 * window-owned Directories. It then sets the window's hooks for both directory loaders and for
 * each page's drag-scroll registration. The account callback reads through a guarded pointer, so
 * it yields nullptr once the window is gone.
 */
#include "ledgers/ui/directories_installer.h"

#include "ledgers/ui/directories.h"
#include "ledgers/ui/directory_page.h"
#include "shell/ui/main_window.h"

#include <QPointer>

Directories *installDirectories(MainWindow &window, MainWindowHooks &hooks, DetailLists &detailLists)
{
    QPointer<MainWindow> frame(&window);
    DirectoriesContext context;
    context.purchasePage = window.page(MainPage::Purchase);
    context.salesPage = window.page(MainPage::Sales);
    context.busyLock = &window.busyLock();
    context.status = &window.status();
    context.jobs = &window.jobs();
    context.account = [frame] { return frame ? frame->account() : nullptr; };
    context.detailLists = &detailLists;

    auto *directories = new Directories(context, &window);
    // Each loader hook passes its force flag on unchanged.
    hooks.loadSupplierDirectory = [directories](bool force) { directories->loadSupplierDirectory(force); };
    hooks.loadCustomerDirectory = [directories](bool force) { directories->loadCustomerDirectory(force); };
    hooks.registerSupplierDirectoryDragScroll = [directories] { directories->suppliers().registerDragScroll(); };
    hooks.registerCustomerDirectoryDragScroll = [directories] { directories->customers().registerDragScroll(); };
    return directories;
}
