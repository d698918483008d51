#include "shell/core/hotkey_actions.h"

#include "shell/core/main_pages.h"

HotkeyAction hotkeyAction(Hotkey key, int currentPage, bool busy)
{
    if (busy)
        return HotkeyAction::None;
    if (currentPage == pageIndex(MainPage::Purchase))
        return key == Hotkey::F3 ? HotkeyAction::OpenAddSupplierPanel : HotkeyAction::OpenPurchaseOrderPanel;
    if (currentPage == pageIndex(MainPage::Sales))
        return key == Hotkey::F3 ? HotkeyAction::OpenAddCustomerPanel : HotkeyAction::OpenSalesOrderPanel;
    return HotkeyAction::None;
}
