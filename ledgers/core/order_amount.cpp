/*
 * Multiplies the quantity by the price; under WholePart the quantity's fraction is dropped first.
 */
#include "ledgers/core/order_amount.h"

#include "common/text/number_text.h"

QString lineAmountText(QStringView quantity, QStringView price, AmountQuantity rule)
{
    double count = numberFromText(quantity);
    if (rule == AmountQuantity::WholePart)
        count = integerPart(count);
    return textFromNumber(count * numberFromText(price));
}
