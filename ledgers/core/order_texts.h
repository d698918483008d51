#pragma once

#include "common/engine/table_error.h"
#include "common/store/ledger_side.h"

#include <QString>
#include <QStringView>

// The fixed texts of the order panels: message boxes (all titled "提示"), status texts and labels.
namespace order_texts {

inline constexpr QStringView MessageTitle = u"提示";

inline constexpr QStringView YearEmpty = u"年份不能为空！";
inline constexpr QStringView MonthEmpty = u"月份不能为空！";
inline constexpr QStringView DayEmpty = u"日期不能为空！";
// The three date edits name no real day (a month of 13, letters, a year not of four digits).
inline constexpr QStringView NoSuchDay = u"送货时间不是有效的日期，请检查后再试！";
inline constexpr QStringView QuantityEmpty = u"物品数量不能为空！";
// The quantity and the typed purchase amount are summed by the totals, rankings and statistics:
// a text that is no number would count 0 there, or a part of itself.
inline constexpr QStringView QuantityNotNumber = u"物品数量必须是数字！";
inline constexpr QStringView AmountNotNumber = u"物品总额必须是数字！";
inline constexpr QStringView Incomplete = u"请将信息填写完整！";
inline constexpr QStringView NoDirectoryEntry = u"表格中有选择错误的信息，请检查后再试！";
inline constexpr QStringView AppendFailed = u"添加记录失败，程序出错！请注意备份，然后重启程序。";
// Another job holds the busy lock (the frame's own wording for the same wait).
inline constexpr QStringView Busy = u"还有未处理完成的数据！请稍等...";

// Status texts of the sales confirmation.
inline constexpr QStringView Checking = u"正在校检，请稍候...";
inline constexpr QStringView InputError = u"输入存在错误！";
inline constexpr QStringView Appending = u"正在添加记录，请稍候...";
inline constexpr QStringView AppendFailedStatus = u"程序出现严重错误！可能遭到了恶意破坏！建议重启后再试！";
inline constexpr QStringView SalesOrderAdded = u"添加销售单完毕！";

// The table refused a value (too wide for its field, or a character its encoding cannot store);
// `field` is the table's field name.
QString valueRefused(QStringView field, TableError error);

// ItemChoiceHint: "商品种类：3 项 ，当前选择第： 1 项"; `selectedIndex` is -1 when nothing is chosen.
QString itemChoiceHint(int itemCount, int selectedIndex);

// "销售单" or "进货单": the word in the names of a panel's controls.
QString orderWord(LedgerSide side);

} // namespace order_texts
