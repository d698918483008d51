/*
 * Turns a confirmed order form into the values of one detail record and appends it.
 * orderRecordValues walks the table's fields in order and fills each one from the form, the date,
 * the system code or the record kind, matching on the field name. Size fields are found through a
 * map from field name to size, built once. appendOrder takes the next code, checks every value,
 * appends the record and reads it back to build the row the detail list shows.
 */
#include "ledgers/core/order_record.h"

#include "common/store/system_code.h"
#include "common/store/table_catalog.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/order_side_rules.h"
#include "ledgers/core/record_row_builder.h"

#include <QHash>

namespace {

// Field name -> size (12..48).
const QHash<QString, int> &sizeOfField()
{
    // Built on first use and then shared by every call.
    static const QHash<QString, int> sizes = [] {
        QHash<QString, int> map;
        for (int size = FirstSize; size <= LastSize; ++size)
            map.insert(sizeFieldName(size), size);
        return map;
    }();
    return sizes;
}

QString textOfField(const QString &name, const OrderForm &form, const QString &code, QStringView recordKind)
{
    if (name == fields::Party)
        return form.entry.party;
    if (name == fields::Item)
        return form.entry.item;
    if (name == fields::UnitPrice)
        return form.entry.price;
    if (name == fields::Quantity)
        return form.quantity;
    if (name == fields::Amount)
        return form.amount;
    if (name == fields::Unit)
        return form.entry.unit;
    if (name == fields::InvoiceNumber)
        return form.invoiceNumber;
    if (name == fields::Contact)
        return form.entry.contact;
    if (name == fields::Remark)
        return form.remark;
    if (name == fields::SystemCode)
        return code;
    if (name == fields::RecordKind)
        return recordKind.toString();
    // A name that is neither a known field nor a size field gets size 0 and so an empty text, as
    // does a size beyond the form's size texts.
    const int size = sizeOfField().value(name, 0);
    const std::size_t index = std::size_t(size - FirstSize);
    if (size != 0 && index < form.sizes.size())
        return form.sizes[index];
    return QString();
}

} // namespace

std::vector<FieldValue> orderRecordValues(const TableLayout &table, const OrderForm &form, QDate date,
                                          const QString &code, QStringView recordKind)
{
    std::vector<FieldValue> values;
    values.reserve(table.fields.size());
    for (const FieldDef &field : table.fields) {
        // Every date-time field gets the order's day at midnight UTC.
        if (field.type == FieldType::DateTime)
            values.emplace_back(QDateTime(date, QTime(0, 0), Qt::UTC));
        else
            values.emplace_back(textOfField(field.name, form, code, recordKind));
    }
    return values;
}

OrderAppendResult appendOrder(RecordTable &table, const OrderForm &form, QDate date, LedgerSide side)
{
    OrderAppendResult result;
    // Taken before the values are built because the 系统编码 field is filled from it.
    result.code = nextSystemCode(table);
    const std::vector<FieldValue> values =
        orderRecordValues(table.layout(), form, date, result.code, orderSideRules(side).recordKind);

    // All values are checked before anything is written, so a refusal leaves the table unchanged;
    // only the first refused field is reported.
    for (std::size_t field = 0; field < values.size(); ++field) {
        const TableError refused = table.checkValue(int(field), values[field]);
        if (refused != TableError::None) {
            result.error = refused;
            result.refusedField = table.layout().fields[field].name;
            return result;
        }
    }
    result.error = table.append(values);
    // When the append fails, the result carries that error, with no code-based row and an empty
    // refusedField.
    if (!result.appended())
        return result;

    const RecordRowBuilder builder(table.layout(), detailListLayout(side).list);
    // Reads back the record at the new count, which the header's contract names as the appended
    // one, and builds the row a full load would show.
    result.row = builder.row(table.read(table.count()));
    return result;
}
