#include "ledgers/core/list_totals.h"

#include "common/text/number_text.h"

#include <algorithm>
#include <cmath>

void NumberTextSum::add(double value)
{
    if (!std::isfinite(value))
        return;
    // Neumaier's variant of Kahan summation: the rounding error of each addition is kept in the
    // compensation term and added back at the end.
    const double t = m_sum + value;
    if (std::fabs(m_sum) >= std::fabs(value))
        m_compensation += (m_sum - t) + value;
    else
        m_compensation += (value - t) + m_sum;
    m_sum = t;
}

void NumberTextSum::addText(QStringView text)
{
    add(numberFromText(text));
}

void NumberTextSum::addCell(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return;
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        addText(QString::fromUtf8(utf8));
        return;
    }
    m_buffer.resize(utf8.size());
    QChar *out = m_buffer.data();
    for (const char c : utf8)
        *out++ = QChar(uchar(c));
    addText(m_buffer);
}

void addColumn(NumberTextSum &sum, const RowStore &rows, int column, int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, rows.rowCount() - 1);
    for (int r = first; r <= last; ++r)
        sum.addCell(rows.cellUtf8(r, column));
}

ListTotals listTotals(const RowStore &rows, int quantityColumn, int amountColumn)
{
    const RowRange all{0, rows.rowCount() - 1};
    return rangeTotals(rows, quantityColumn, amountColumn, std::span<const RowRange>(&all, 1));
}

ListTotals rangeTotals(const RowStore &rows, int quantityColumn, int amountColumn, std::span<const RowRange> ranges)
{
    NumberTextSum quantity;
    NumberTextSum amount;
    ListTotals totals;
    for (const RowRange &range : ranges) {
        const int first = std::max(range.first, 0);
        const int last = std::min(range.last, rows.rowCount() - 1);
        if (first > last)
            continue;
        totals.rows += last - first + 1;
        addColumn(quantity, rows, quantityColumn, first, last);
        addColumn(amount, rows, amountColumn, first, last);
    }
    totals.quantity = quantity.value();
    totals.amount = amount.value();
    return totals;
}

QString wholeNumberText(double sum)
{
    return QString::number(integerPart(sum));
}
