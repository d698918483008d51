/*
 * Returns the fixed status-bar and prompt texts for detail list loads and sorts, load-mode and
 * sort-order settings, deletions, batch date changes and in-place edits. Each function picks a
 * literal by side, sort direction or mode, and fills in counts with arg where the text has
 * placeholders. No function keeps any state.
 */
#include "ledgers/core/detail_list_texts.h"

namespace detail_list_texts {

QString loadProgressLabel(LedgerSide side, SalesLoadMode mode)
{
    // The purchase list has one label whatever the mode.
    if (side == LedgerSide::Purchase)
        return QStringLiteral(" 正在读取进货列表详细...");
    // Any mode other than Fast gets the normal-mode label.
    return mode == SalesLoadMode::Fast ? QStringLiteral(" [极速模式] 正在读取销售列表详细...")
                                       : QStringLiteral(" [正常模式] 正在读取销售列表详细...");
}

QString loadFinished(LedgerSide side)
{
    // The two sides word this message in a different order.
    return side == LedgerSide::Sales ? QStringLiteral("销售列表详细读取完毕！")
                                     : QStringLiteral("读取进货列表详细完毕！");
}

QString loadIncomplete(LedgerSide side, int rows, int records)
{
    const QString list = side == LedgerSide::Sales ? QStringLiteral("销售列表详细") : QStringLiteral("进货列表详细");
    // rows is how many rows were read, so the unreadable record is number rows + 1. For example,
    // rows 37 and records 120 read as record 38, first 37 of 120.
    return QStringLiteral("%1读取失败！第%2条记录无法读取，只显示前%3条（共%4条）。")
        .arg(list).arg(rows + 1).arg(rows).arg(records);
}

QString sorting(LedgerSide side, bool ascending)
{
    // Four texts, chosen first by side, then by direction.
    if (side == LedgerSide::Sales) {
        return ascending ? QStringLiteral("正在对销售管理列表实施正向排序中，请勿操作...")
                         : QStringLiteral("正在对销售管理列表实施逆向排序中，请勿操作...");
    }
    return ascending ? QStringLiteral("正在对进货管理列表实施正向排序中，请勿操作...")
                     : QStringLiteral("正在对进货管理列表实施逆向排序中，请勿操作...");
}

QString sorted(LedgerSide side, bool ascending)
{
    if (side == LedgerSide::Sales) {
        return ascending ? QStringLiteral("销售管理列表正向排序操作完毕！")
                         : QStringLiteral("销售管理列表逆向排序操作完毕！");
    }
    return ascending ? QStringLiteral("进货管理列表正向排序操作完毕！")
                     : QStringLiteral("进货管理列表逆向排序操作完毕！");
}

QString loadModeSet(SalesLoadMode mode)
{
    // Any mode other than Fast reports the normal mode.
    return mode == SalesLoadMode::Fast ? QStringLiteral("设置成功！当前状态为：[极速模式]")
                                       : QStringLiteral("设置成功！当前状态为：[普通模式]");
}

QString loadModeNotSaved()
{
    return QStringLiteral("设置失败！无法写入程序配置.ini，运行模式未改变。");
}

QString sortOrderNotSaved()
{
    return QStringLiteral("设置失败！无法写入程序配置.ini，排列顺序未保存。");
}

} // namespace detail_list_texts

namespace detail_list_texts {

QString promptTitle() { return QStringLiteral("提示"); }
QString deleteQuestion() { return QStringLiteral("您确定要删除吗？"); }
QString deleting() { return QStringLiteral("正在删除......"); }
QString deleted() { return QStringLiteral("删除成功！"); }

QString deleteFailed()
{
    return QStringLiteral("删除失败！数据库写入出错，未能删除的项目仍保留在列表中，请检查数据后再试！");
}

QString batchDateRunning() { return QStringLiteral("正在批量修改中......"); }
QString purchaseBatchDateDone() { return QStringLiteral("批量修改进货日期完成！"); }

QString batchDateFailed(int written)
{
    // written fills %1 with the number of records whose date was changed before the failure.
    return QStringLiteral("批量修改日期失败！数据库写入出错，只修改了%1条记录的日期，请检查数据后再试！").arg(written);
}

QString cellEditNoRecord()
{
    return QStringLiteral("修改未保存：该行的记录已不在数据库中，已恢复原内容，请刷新列表后再试！");
}

QString cellEditFailed()
{
    return QStringLiteral("修改失败！数据库写入出错，列表中显示的是已保存的内容，请检查数据后再试！");
}

} // namespace detail_list_texts
