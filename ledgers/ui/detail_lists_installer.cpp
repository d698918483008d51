/*
 * Fills a DetailListsContext from the main window, builds the window-owned DetailLists over it,
 * and then wires the window's table-closing signal and its two list-loading hooks to the lists.
 * Each callback holds a guarded pointer to the frame, so after the window is destroyed it returns
 * nullptr or does nothing. The directory loaders and the group box are looked up at call time, so
 * they can be installed after the lists.
 */
#include "ledgers/ui/detail_lists_installer.h"

#include "ledgers/ui/cell_editing.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/detail_lists.h"
#include "shell/ui/main_window.h"

#include <QGroupBox>
#include <QPointer>

DetailLists *installDetailLists(MainWindow &window, MainWindowHooks &hooks)
{
    // QPointer becomes null when the window is destroyed, and every lambda below checks it before
    // use.
    QPointer<MainWindow> frame(&window);
    DetailListsContext context;
    context.purchasePage = window.page(MainPage::Purchase);
    context.salesPage = window.page(MainPage::Sales);
    context.settingsPage = window.page(MainPage::Settings);
    context.mainWindow = &window;
    context.busyLock = &window.busyLock();
    context.prompter = &window.services().prompter;
    context.status = &window.status();
    context.jobs = &window.jobs();
    context.session = &window.services().session;
    context.account = [frame] { return frame ? frame->account() : nullptr; };
    context.completeSalesLoad = [frame] {
        if (frame)
            frame->noteCompleteSalesLoad();
    };
    // The directories may be installed after the lists: look their hooks up when needed.
    context.loadSupplierDirectory = [frame] {
        if (frame && frame->hooks().loadSupplierDirectory)
            frame->hooks().loadSupplierDirectory(false);
    };
    context.loadCustomerDirectory = [frame] {
        if (frame && frame->hooks().loadCustomerDirectory)
            frame->hooks().loadCustomerDirectory(false);
    };

    // The directories are installed after the lists: the group box is looked up when needed.
    context.batchDateGroup = [frame]() -> QWidget * {
        // The group box is found by object name on each call, so the result is nullptr until a
        // child of that name exists.
        return frame ? frame->findChild<QGroupBox *>(QStringLiteral("分组框_进货商")) : nullptr;
    };

    auto *lists = new DetailLists(context, &window);
    // When the window signals that its tables are closing, each list's open cell edit is dropped.
    QObject::connect(&window, &MainWindow::tablesClosing, lists, [lists] {
        lists->purchase().cellEditing()->dropOpenEdit();
        lists->sales().cellEditing()->dropOpenEdit();
    });
    // The hooks capture the raw pointer, which is safe because the window owns the lists; the
    // force flag is passed on unchanged.
    hooks.loadPurchaseList = [lists](bool force) { lists->loadPurchaseList(force); };
    hooks.loadSalesList = [lists](bool force) { lists->loadSalesList(force); };
    return lists;
}
