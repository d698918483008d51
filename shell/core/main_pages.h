#pragma once

#include <QString>

// The ten pages of the main tab 选择夹_程序目录, by index.
enum class MainPage : int {
    Purchase = 0,       // 进货
    Sales = 1,          // 销售
    IncomeExpense = 2,  // 收入和支出
    Products = 3,       // 商品展示
    Molds = 4,          // 模具管理
    Settings = 5,       // 程序设置
    Statistics = 6,     // 数据统计
    Blank = 7,          // 空白
    SalesRanking = 8,   // 鞋底排行榜
    Unlock = 9,         // 锁定程序
};

inline constexpr int MainPageCount = 10;

inline int pageIndex(MainPage page)
{
    return static_cast<int>(page);
}

// The page's tab caption ("进货" .. "锁定程序"); empty outside 0 .. 9.
QString mainPageTitle(int index);
