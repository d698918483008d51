#pragma once

#include "ledgers/core/order_side_rules.h"

#include <QString>
#include <QStringView>

// ComputeLineAmount: 物品总额 = 物品数量 x 物品单价, as a number text. Texts without a number
// count as 0, so a price that is no number gives "0".
QString lineAmountText(QStringView quantity, QStringView price, AmountQuantity rule);
