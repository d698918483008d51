/*
 * Small helpers for the sales order panel's size edits: their object names, the summed quantity
 * and its caption, each edit's place, and the AssistInput toggle and focus-advance test.
 */
#include "ledgers/core/size_entry.h"

#include "common/text/gbk.h"
#include "common/text/decimal_sum.h"

#include <algorithm>

namespace size_entry {

QString editName(int size)
{
    return QStringLiteral("编辑框") + QString::number(size);
}

QString sumText(std::span<const QString> sizeTexts)
{
    DecimalSum sum;
    for (const QString &text : sizeTexts)
        sum.addWholePart(text);
    return sum.text();
}

QString totalCaption(QStringView quantity)
{
    QString caption = InitialTotalCaption.toString();
    caption += quantity;
    caption += u" 双";
    return caption;
}

QRect editGeometry(int size)
{
    static constexpr int Columns[] = {24, 112, 192, 280};
    static constexpr int Rows[] = {24, 59, 96, 131, 168, 203, 240, 275, 312, 347};
    // Out-of-range sizes are clamped to the nearest edit; the index then runs four per row, so
    // index 5 lands in column 1 (x 112) and row 1 (y 59).
    const int index = std::clamp(size, FirstSize, LastSize) - FirstSize;
    return QRect(Columns[index % 4], Rows[index / 4], 60, 20);
}

QString toggledAssistCaption(QStringView caption)
{
    // An unrecognised caption reads as off, so the toggle turns it on.
    return (assistIsOn(caption) ? AssistOffCaption : AssistOnCaption).toString();
}

bool advancesAfter(int size, QStringView text)
{
    return hasAssistInput(size) && gbk::byteLength(text) == 3;
}

} // namespace size_entry
