#pragma once

#include <QString>

#include <optional>

// The twelve buttons of the toolbar 工具条_主操作栏, by index.
enum class ToolbarButton : int {
    PurchaseManagement = 0, // 进货管理
    SalesManagement = 1,    // 销售管理
    IncomeExpense = 2,      // 收支详细
    ProductDisplay = 3,     // 商品展示
    MoldManagement = 4,     // 模具管理
    ProgramSettings = 5,    // 程序设置
    Statistics = 6,         // 数据统计
    SalesRanking = 7,       // 销量排行
    LockProgram = 8,        // 锁定程序
    CompanyCard = 9,        // 公司名片
    SystemTools = 10,       // 系统工具
    QuitProgram = 11,       // 退出程序
};

inline constexpr int ToolbarButtonCount = 12;

// The button's caption ("进货管理" .. "退出程序"); empty outside 0 .. 11.
QString toolbarButtonText(int index);

// What a toolbar button does, in the order the fields are listed.
struct ToolbarAction {
    enum class PanelClose { None, Purchase, Sales };
    enum class FollowUp {
        None,
        AutoBackupUsageIfUncomputed, // settings page: the backup usage, once per run
        StatisticsYearsIfEmpty,      // statistics page: fill the year choice when it is empty
        SalesRankingPage,
        Lock,
        Quit,
    };

    bool remembered = true;           // becomes LastToolbarButton
    bool holdsToolbar = false;        // the toolbar is disabled for the length of the action
    bool closesBothPagePanels = false; // purchase then sales page panels, before the page shows
    bool pressesOnlyThisButton = false; // every other button released, this one pressed
    std::optional<int> page;          // main-tab page shown
    PanelClose closesAfterPage = PanelClose::None; // the other ledger page's panels
    FollowUp followUp = FollowUp::None;
};

// The action of button `index`; an index outside 0 .. 11 does nothing.
ToolbarAction toolbarAction(int index);
