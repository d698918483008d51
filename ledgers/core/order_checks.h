#pragma once

#include "ledgers/core/order_form.h"
#include "ledgers/core/order_side_rules.h"

#include <QDate>
#include <QString>

// The outcome of the checks that a confirmation runs before it looks at the directory.
struct OrderCheck {
    OrderForm form; // as it is stored: the sales amount recomputed
    QString refusal; // the message of the first failed check; empty when all passed
    QDate date;      // the order's day, once the date checks passed

    bool passed() const { return refusal.isEmpty(); }
};

// Runs the confirmation's checks in order and stops at the first failure: the sales amount is
// recomputed first (integer quantity x price); then year, month and day must not be empty, the
// three must name a real day with a four-digit year, the quantity must not be empty and must be a
// number, the amount must be empty or a number, and (sales) the amount must not be exactly "0".
// A quantity or amount of blanks only counts as empty.
OrderCheck checkOrderForm(OrderForm form, const OrderSideRules &rules);
