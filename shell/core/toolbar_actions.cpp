/*
 * Maps each toolbar index to its caption and to a ToolbarAction, a plain description that the
 * window carries out. Nothing here touches widgets.
 */
#include "shell/core/toolbar_actions.h"

#include "shell/core/main_pages.h"

#include <array>

QString toolbarButtonText(int index)
{
    static const std::array<const char16_t *, ToolbarButtonCount> texts = {
        u"进货管理", u"销售管理", u"收支详细", u"商品展示", u"模具管理", u"程序设置",
        u"数据统计", u"销量排行", u"锁定程序", u"公司名片", u"系统工具", u"退出程序",
    };
    if (index < 0 || index >= ToolbarButtonCount)
        return QString();
    return QString::fromUtf16(texts[std::size_t(index)]);
}

ToolbarAction toolbarAction(int index)
{
    using PanelClose = ToolbarAction::PanelClose;
    using FollowUp = ToolbarAction::FollowUp;

    ToolbarAction action;
    // showPage marks this button as the only pressed one and takes the tab index from pageIndex.
    // Every case that shows a page goes through it.
    const auto showPage = [&action](MainPage page) {
        action.pressesOnlyThisButton = true;
        action.page = pageIndex(page);
    };
    // An int outside 0..11 reaches default. For example, index 12 gives an action with only
    // remembered changed, to false.
    switch (static_cast<ToolbarButton>(index)) {
    case ToolbarButton::PurchaseManagement:
        showPage(MainPage::Purchase);
        // The purchase and sales pages close only the other ledger page's panels, after the page
        // shows, instead of closing both before.
        action.closesAfterPage = PanelClose::Sales;
        break;
    case ToolbarButton::SalesManagement:
        showPage(MainPage::Sales);
        action.closesAfterPage = PanelClose::Purchase;
        break;
    case ToolbarButton::IncomeExpense:
        action.closesBothPagePanels = true;
        showPage(MainPage::IncomeExpense);
        break;
    case ToolbarButton::ProductDisplay:
        action.closesBothPagePanels = true;
        showPage(MainPage::Products);
        break;
    case ToolbarButton::MoldManagement:
        action.closesBothPagePanels = true;
        showPage(MainPage::Molds);
        break;
    case ToolbarButton::ProgramSettings:
        action.closesBothPagePanels = true;
        showPage(MainPage::Settings);
        action.followUp = FollowUp::AutoBackupUsageIfUncomputed;
        break;
    case ToolbarButton::Statistics:
        // Statistics is the only button that holds the toolbar while its action runs.
        action.holdsToolbar = true;
        action.closesBothPagePanels = true;
        showPage(MainPage::Statistics);
        action.followUp = FollowUp::StatisticsYearsIfEmpty;
        break;
    case ToolbarButton::SalesRanking:
        action.closesBothPagePanels = true;
        showPage(MainPage::SalesRanking);
        action.followUp = FollowUp::SalesRankingPage;
        break;
    case ToolbarButton::LockProgram:
        // Lock is not remembered and shows no page, yet it still becomes the only pressed button.
        action.remembered = false;
        action.closesBothPagePanels = true;
        action.pressesOnlyThisButton = true;
        action.followUp = FollowUp::Lock;
        break;
    case ToolbarButton::CompanyCard:
        // The company card yields the default action: remembered, with no page and no follow-up.
        break;
    case ToolbarButton::SystemTools:
        action.closesBothPagePanels = true;
        showPage(MainPage::Unlock);
        break;
    case ToolbarButton::QuitProgram:
        action.followUp = FollowUp::Quit;
        break;
    default:
        action.remembered = false;
        break;
    }
    return action;
}
