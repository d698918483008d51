#pragma once

#include "ledgers/core/directory_entry_key.h"

#include <QString>

#include <vector>

// What an order panel holds when it is confirmed, as texts exactly as the controls show them.
struct OrderForm {
    QString year;
    QString month;
    QString day;
    DirectoryEntryKey entry; // the party combo's text and the four chosen values
    QString quantity;
    QString amount;
    QString invoiceNumber;
    QString remark;
    // Sales: the 37 size texts, sizes 12 to 48 in order. Purchase: none.
    std::vector<QString> sizes;
};

// OrderDateText: the year, "年", the month, "月", the day and "日", as typed (no zeros added).
inline QString orderDateText(const OrderForm &form)
{
    return form.year + u'年' + form.month + u'月' + form.day + u'日';
}
