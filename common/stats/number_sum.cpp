#include "common/stats/number_sum.h"

#include "common/text/number_text.h"

#include <cmath>

double addAsNumberTexts(double sum, double value)
{
    const double total = sum + value;
    // Two cases, by far the most common, where the round trip through the text is known without
    // writing it (a million-record ranking adds two million times). Adding 0.0 turns -0 into 0,
    // as the text "0" does.
    //
    // A whole number of at most 15 digits is written without a point and reads back exactly.
    if (std::fabs(total) < 1e15 && total == std::trunc(total))
        return total + 0.0;
    // Two amounts in cents: when sum and value are the doubles nearest S/100 and V/100 (as read
    // from texts with at most two decimals), their double sum lies within two units in the last
    // place of T = (S + V)/100. Below 1e12 that is under 0.0003, while the text keeps at least
    // three decimals, so the text is T's own digits and reads back as the double nearest T.
    constexpr double CentLimit = 1e12;
    if (std::fabs(sum) < CentLimit && std::fabs(value) < CentLimit && std::fabs(total) < CentLimit) {
        const double cents = std::nearbyint(sum * 100.0);
        const double valueCents = std::nearbyint(value * 100.0);
        if (cents / 100.0 == sum && valueCents / 100.0 == value)
            return (cents + valueCents) / 100.0 + 0.0;
    }
    return numberFromText(textFromNumber(total));
}
