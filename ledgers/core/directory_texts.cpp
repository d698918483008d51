#include "ledgers/core/directory_texts.h"

namespace directory_texts {

QString loadProgressLabel(LedgerSide side)
{
    return side == LedgerSide::Sales ? QStringLiteral("正在读取销售商...") : QStringLiteral(" 正在读取进货商...");
}

QString loadFinished(LedgerSide side)
{
    return side == LedgerSide::Sales ? QStringLiteral("读取销售商刷新完毕！") : QStringLiteral("读取进货商完毕！");
}

QString loadIncomplete(LedgerSide side, int rows, int records)
{
    const QString list = side == LedgerSide::Sales ? QStringLiteral("销售商") : QStringLiteral("进货商");
    return QStringLiteral("%1读取失败！第%2条记录无法读取，只显示前%3条（共%4条）。")
        .arg(list).arg(rows + 1).arg(rows).arg(records);
}

QString categoriesRefreshing(LedgerSide side)
{
    return side == LedgerSide::Sales ? QStringLiteral("正在刷新销售商分类，请稍候......")
                                     : QStringLiteral("正在刷新进货商分类，请稍候......");
}

QString categoriesRefreshed(LedgerSide side)
{
    return side == LedgerSide::Sales ? QStringLiteral("刷新销售商分类处理完毕！")
                                     : QStringLiteral("刷新进货商分类处理完毕！");
}

QString partyCountUnknown(LedgerSide side)
{
    return side == LedgerSide::Sales ? QStringLiteral("客户总数：") : QStringLiteral("进货商总数：");
}

QString partyCount(LedgerSide side, int parties)
{
    return partyCountUnknown(side) + QString::number(parties) + u'人';
}

} // namespace directory_texts
