#include "common/store/system_code.h"

#include "common/engine/record_table.h"
#include "common/store/table_catalog.h"
#include "common/text/number_text.h"

QString nextSystemCode(const RecordTable &table)
{
    const int field = table.fieldIndex(fields::SystemCode);
    const int count = table.count();
    qint64 next = 1;
    if (count > 0 && field >= 0)
        // The key field is 10 bytes wide, so its value lies well inside the 64-bit integers.
        next = qint64(integerPart(numberFromText(table.read(count).text(field)))) + 1;
    if (field < 0)
        return QString::number(next);
    while (table.findFirst(field, QString::number(next)) != 0)
        ++next;
    return QString::number(next);
}

int findRecordBySystemCode(const RecordTable &table, QStringView code)
{
    const int field = table.fieldIndex(fields::SystemCode);
    return field < 0 ? 0 : table.findFirst(field, code);
}
