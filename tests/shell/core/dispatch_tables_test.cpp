/*
 * Tests two fixed dispatch tables. toolbarAction maps each toolbar button index, 0 to 11, to what
 * pressing it does. hotkeyAction maps F3 and F4, together with the current page and a busy flag,
 * to a panel to open. Indexes outside the table give an action that does nothing, and an empty
 * button text.
 */
#include "shell/core/hotkey_actions.h"
#include "shell/core/toolbar_actions.h"

#include <gtest/gtest.h>

namespace {

using PanelClose = ToolbarAction::PanelClose;
using FollowUp = ToolbarAction::FollowUp;

// One toolbar row: the button index and every field expected in its action.
struct ToolbarCase {
    int index;
    bool remembered;
    bool holdsToolbar;
    bool closesBoth;
    bool pressesOnlyThis;
    std::optional<int> page;
    PanelClose after;
    FollowUp followUp;
};

TEST(ToolbarActionsTest, EveryButtonDoesWhatItsRowSays)
{
    // Pages stop matching the index after button 6: button 7 opens page 8 and button 10 opens page
    // 9. Button 8 locks and is not remembered. Buttons 9 and 11 open no page and press no button.
    // Only button 6 holds the toolbar.
    const ToolbarCase cases[] = {
        {0, true, false, false, true, 0, PanelClose::Sales, FollowUp::None},
        {1, true, false, false, true, 1, PanelClose::Purchase, FollowUp::None},
        {2, true, false, true, true, 2, PanelClose::None, FollowUp::None},
        {3, true, false, true, true, 3, PanelClose::None, FollowUp::None},
        {4, true, false, true, true, 4, PanelClose::None, FollowUp::None},
        {5, true, false, true, true, 5, PanelClose::None, FollowUp::AutoBackupUsageIfUncomputed},
        {6, true, true, true, true, 6, PanelClose::None, FollowUp::StatisticsYearsIfEmpty},
        {7, true, false, true, true, 8, PanelClose::None, FollowUp::SalesRankingPage},
        {8, false, false, true, true, std::nullopt, PanelClose::None, FollowUp::Lock},
        {9, true, false, false, false, std::nullopt, PanelClose::None, FollowUp::None},
        {10, true, false, true, true, 9, PanelClose::None, FollowUp::None},
        {11, true, false, false, false, std::nullopt, PanelClose::None, FollowUp::Quit},
    };
    for (const ToolbarCase &c : cases) {
        SCOPED_TRACE(c.index);
        const ToolbarAction action = toolbarAction(c.index);
        EXPECT_EQ(action.remembered, c.remembered);
        EXPECT_EQ(action.holdsToolbar, c.holdsToolbar);
        EXPECT_EQ(action.closesBothPagePanels, c.closesBoth);
        EXPECT_EQ(action.pressesOnlyThisButton, c.pressesOnlyThis);
        EXPECT_EQ(action.page, c.page);
        EXPECT_EQ(action.closesAfterPage, c.after);
        EXPECT_EQ(action.followUp, c.followUp);
    }
}

TEST(ToolbarActionsTest, OutOfRangeButtonsDoNothing)
{
    // Indexes just below and just above the table, and one far out.
    for (const int index : {-1, 12, 100}) {
        const ToolbarAction action = toolbarAction(index);
        EXPECT_FALSE(action.remembered);
        EXPECT_FALSE(action.page);
        EXPECT_EQ(action.followUp, FollowUp::None);
        EXPECT_TRUE(toolbarButtonText(index).isEmpty());
    }
    EXPECT_EQ(toolbarButtonText(0), QStringLiteral("进货管理"));
    EXPECT_EQ(toolbarButtonText(11), QStringLiteral("退出程序"));
}

TEST(HotkeyActionsTest, KeysActOnlyOnTheLedgerPagesWhenIdle)
{
    // Only pages 0 and 1 react, and only when not busy; every other page and busy state must give
    // None.
    for (int page = 0; page < 10; ++page) {
        for (const bool busy : {false, true}) {
            SCOPED_TRACE(testing::Message() << "page " << page << " busy " << busy);
            HotkeyAction f3 = HotkeyAction::None;
            HotkeyAction f4 = HotkeyAction::None;
            if (!busy && page == 0) {
                f3 = HotkeyAction::OpenAddSupplierPanel;
                f4 = HotkeyAction::OpenPurchaseOrderPanel;
            } else if (!busy && page == 1) {
                f3 = HotkeyAction::OpenAddCustomerPanel;
                f4 = HotkeyAction::OpenSalesOrderPanel;
            }
            EXPECT_EQ(hotkeyAction(Hotkey::F3, page, busy), f3);
            EXPECT_EQ(hotkeyAction(Hotkey::F4, page, busy), f4);
        }
    }
}

} // namespace
