/*
 * Generates the deterministic benchmark rows and puts them back in order after a sort. generate
 * draws most cells from small fixed pools with a Mersenne Twister seeded by the caller, so equal
 * seeds give equal rows. The row number, order number and amount are derived from the row index
 * and from the drawn quantity and price. Each row is assembled as an array of string views and
 * passed to RowStore::appendRow. restoreGeneratedOrder reads kRowNumberColumn back to build the
 * permutation that restores generation order.
 */
#include "bench/sort/sales_rows.h"

#include "common/text/date_text.h"
#include "common/text/number_text.h"

#include <QDate>
#include <QStringList>

#include <array>
#include <random>
#include <vector>

namespace sales_rows {
namespace {

// Substitutes 0..count-1 into the pattern's %1; for example, numbered("ZQ-%1", 3) gives ZQ-0, ZQ-1
// and ZQ-2.
QStringList numbered(const QString &pattern, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(pattern.arg(i));
    return out;
}

// Draws one entry uniformly with both ends inclusive. An empty pool would make the range 0..-1, so
// every pool passed here must hold at least one entry.
template <typename Rng>
const QString &pick(const QStringList &pool, Rng &rng)
{
    return pool[std::uniform_int_distribution<qsizetype>(0, pool.size() - 1)(rng)];
}

} // namespace

RowStore generate(int rows, unsigned seed)
{
    std::mt19937 rng(seed);
    QStringList days;
    // One text per day over the loop's half-open two-year range: 365 + 365 = 730 entries.
    for (QDate d(2022, 1, 1); d < QDate(2024, 1, 1); d = d.addDays(1))
        days.append(dateText(d));
    const QStringList customers = numbered(QStringLiteral("温州%1鞋业有限公司"), 200);
    const QStringList codes = numbered(QStringLiteral("ZQ-%1"), 500);
    const QStringList names = {QStringLiteral("PU大底"), QStringLiteral("橡胶底"), QStringLiteral("TPR底"),
                               QStringLiteral("EVA中底"), QStringLiteral("MD底"), QStringLiteral("牛筋底")};
    const QStringList colours = {QStringLiteral("黑"), QStringLiteral("白"), QStringLiteral("米白"),
                                 QStringLiteral("咖啡"), QStringLiteral("灰"), QStringLiteral("红")};
    // numbered gives 0..45, and mid(34) keeps 34..45, which is twelve size texts.
    const QStringList sizes = numbered(QStringLiteral("%1"), 46).mid(34);
    QStringList quantities;
    // The multiples of 12 from 12 to 600 make 50 texts. The three extras add a fractional value, a
    // zero and a large value, for 53 texts in all.
    for (int q = 12; q <= 600; q += 12)
        quantities.append(QString::number(q));
    quantities.append({QStringLiteral("6.5"), QStringLiteral("0"), QStringLiteral("1000")});
    const QStringList prices = {QStringLiteral("3.5"), QStringLiteral("4"),   QStringLiteral("4.8"),
                                QStringLiteral("6"),   QStringLiteral("7.25"), QStringLiteral("12")};
    const QStringList clerks = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
    const QStringList flags = {QStringLiteral("真"), QStringLiteral("假")};

    RowStore store(kColumns);
    store.reserve(rows);
    std::array<QStringView, kColumns> cells{};
    for (int r = 0; r < rows; ++r) {
        const QString rowNumber = QString::number(r);
        const QString &quantity = pick(quantities, rng);
        const QString &price = pick(prices, rng);
        // The amount is the numeric product of the two drawn texts, turned back into text. For
        // example, quantity 12 and price 3.5 multiply to 42 before textFromNumber formats the
        // result.
        const QString amount = textFromNumber(numberFromText(quantity) * numberFromText(price));
        // Eight consecutive rows share an order number: r / 8, zero-padded to seven digits. Rows
        // 0..7 get XS0000000 and row 8 gets XS0000001.
        const QString order = QStringLiteral("XS%1").arg(r / 8, 7, 10, QLatin1Char('0'));
        // Clears the views left from the previous row, so any column not assigned below is an
        // empty view.
        cells.fill(QStringView());
        cells[kRowNumberColumn] = rowNumber;
        cells[kDateColumn] = pick(days, rng);
        cells[2] = order;
        cells[kCustomerColumn] = pick(customers, rng);
        cells[4] = pick(codes, rng);
        cells[5] = pick(names, rng);
        cells[6] = pick(colours, rng);
        cells[7] = pick(sizes, rng);
        cells[kQuantityColumn] = quantity;
        cells[9] = price;
        cells[10] = amount;
        cells[11] = pick(clerks, rng);
        cells[12] = pick(flags, rng);
        // Columns 13..47: sums and notes of other pages, mostly empty or "0".
        for (int c = 13; c < kColumns; c += 3)
            cells[std::size_t(c)] = u"0";
        store.appendRow(cells);
    }
    return store;
}

void restoreGeneratedOrder(RowStore &store)
{
    // order[k] becomes the current position of the row generated k-th. This needs the row-number
    // column to hold each of 0..rowCount-1 exactly once, as generate writes it.
    std::vector<int> order(std::size_t(store.rowCount()));
    for (int r = 0; r < store.rowCount(); ++r)
        order[std::size_t(store.cell(r, kRowNumberColumn).toInt())] = r;
    store.permute(order);
}

} // namespace sales_rows
