#pragma once

#include "common/lists/row_store.h"

#include <QString>

#include <span>

// A running sum of number texts. Each text is read with numberFromText (no number: 0) and
// added in double precision with a compensation term, so that the sum is the double nearest
// the exact sum of the values (ten times 0.1 gives 1, not 0.9999999999999999) and whole-number
// parts taken from it are right.
class NumberTextSum {
public:
    // A value that is not finite (a number text too long for a double) is left out.
    void add(double value);
    void addText(QStringView text);
    void addCell(QByteArrayView utf8);
    double value() const { return m_sum + m_compensation; }

private:
    double m_sum = 0;
    double m_compensation = 0;
    QString m_buffer; // reused to decode cells
};

// Adds column `column` of rows first..last (0-based, inclusive) to `sum`, in row order.
void addColumn(NumberTextSum &sum, const RowStore &rows, int column, int first, int last);

// Rows first..last, 0-based and inclusive.
struct RowRange {
    int first = 0;
    int last = -1;
};

// The figures of a list's summary bar, computed from its cells.
struct ListTotals {
    int rows = 0;
    double quantity = 0;
    double amount = 0;
};

ListTotals listTotals(const RowStore &rows, int quantityColumn, int amountColumn);
// Sums over the given rows, range by range in the order given (callers pass them in ascending
// row order, the order the list's own totals use); `rows` of the result counts them. Ranges must
// not overlap.
ListTotals rangeTotals(const RowStore &rows, int quantityColumn, int amountColumn, std::span<const RowRange> ranges);

// A sum shown as its whole-number part (cut toward zero), as decimal text: 2.7 -> "2".
QString wholeNumberText(double sum);
