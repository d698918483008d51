#include "ledgers/core/order_checks.h"

#include "common/text/date_text.h"
#include "common/text/number_text.h"
#include "ledgers/core/order_amount.h"
#include "ledgers/core/order_texts.h"

namespace {

// The message of the first failed check, or nothing; `day` receives the order's day.
std::optional<QStringView> firstRefusal(const OrderForm &form, const OrderSideRules &rules, QDate &day)
{
    if (form.year.isEmpty())
        return order_texts::YearEmpty;
    if (form.month.isEmpty())
        return order_texts::MonthEmpty;
    if (form.day.isEmpty())
        return order_texts::DayEmpty;
    // The stored date must be the day the list shows, so a text that names none is refused.
    const std::optional<QDate> parsed = parseDateText(orderDateText(form));
    if (!parsed)
        return order_texts::NoSuchDay;
    day = *parsed;
    if (form.quantity.isEmpty())
        return order_texts::QuantityEmpty;
    if (!isNumberText(form.quantity))
        return order_texts::QuantityNotNumber;
    // An empty amount is stored empty (purchase); a sales amount is always recomputed.
    if (!form.amount.isEmpty() && !isNumberText(form.amount))
        return order_texts::AmountNotNumber;
    if (rules.refusesZeroAmount && form.amount == u"0")
        return order_texts::Incomplete;
    return std::nullopt;
}

} // namespace

OrderCheck checkOrderForm(OrderForm form, const OrderSideRules &rules)
{
    // A number text of blanks only (a Space typed into the quantity) is an empty text: it fails
    // the quantity check, and an amount of blanks is stored empty. The price needs no such care:
    // it must equal a directory entry's text, and blanks read as the number 0 anyway.
    for (QString *text : {&form.quantity, &form.amount}) {
        if (text->trimmed().isEmpty())
            text->clear();
    }
    if (rules.recomputesAmountAtConfirmation)
        form.amount = lineAmountText(form.quantity, form.entry.price, rules.amountQuantity);
    OrderCheck check;
    if (const auto refusal = firstRefusal(form, rules, check.date))
        check.refusal = refusal->toString();
    check.form = std::move(form);
    return check;
}
