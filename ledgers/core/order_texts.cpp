/*
 * Builds the order panel's user messages from field names, counts and the ledger side.
 */
#include "ledgers/core/order_texts.h"

namespace order_texts {

QString valueRefused(QStringView field, TableError error)
{
    if (error == TableError::NotGbk)
        return QStringLiteral("【%1】中含有无法保存的字符，请检查后再试！").arg(field);
    // Any error other than NotGbk gets the too-long message.
    return QStringLiteral("【%1】的内容过长，无法保存，请删减后再试！").arg(field);
}

QString itemChoiceHint(int itemCount, int selectedIndex)
{
    // selectedIndex is 0-based, but the hint counts from 1, so index 0 shows as item 1.
    return QStringLiteral("商品种类：%1 项 ，当前选择第： %2 项").arg(itemCount).arg(selectedIndex + 1);
}

QString orderWord(LedgerSide side)
{
    return side == LedgerSide::Sales ? QStringLiteral("销售单") : QStringLiteral("进货单");
}

} // namespace order_texts
