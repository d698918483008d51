#include "common/stats/sales_ranking.h"

#include "common/lists/list_sort.h"
#include "common/stats/number_sum.h"
#include "common/text/number_text.h"

int rankingColumn(RankingMeasure measure)
{
    return measure == RankingMeasure::Quantity ? ranking_columns::Quantity : ranking_columns::Amount;
}

std::optional<QString> itemNumberOf(QStringView item)
{
    if (item.isEmpty())
        return std::nullopt;
    const qsizetype slash = item.indexOf(u'/');
    return (slash < 0 ? item : item.first(slash)).toString();
}

SalesRankingBuilder::SalesRankingBuilder(SalesRankingKind kind)
    : m_kind(kind)
{
}

bool SalesRankingBuilder::add(const SalesFigures &record)
{
    QString key;
    if (m_kind == SalesRankingKind::Sole) {
        auto itemNumber = itemNumberOf(record.item);
        if (!itemNumber)
            return false;
        key = std::move(*itemNumber);
    } else {
        key = record.party;
    }

    addToKey(std::move(key), record.quantity, record.amount);
    return true;
}

int SalesRankingBuilder::addToKey(QString key, const QString &quantityText, QStringView amountText)
{
    const double quantity = numberFromText(quantityText);
    const double amount = numberFromText(amountText);
    const auto found = m_rowOfKey.constFind(key);
    if (found == m_rowOfKey.constEnd()) {
        const int row = int(m_groups.size());
        m_rowOfKey.insert(key, row);
        m_groups.push_back(Group{std::move(key), quantityText, quantity, amount, false});
        return row;
    }
    Group &group = m_groups[std::size_t(*found)];
    group.quantity = addAsNumberTexts(group.quantity, quantity);
    group.amount = addAsNumberTexts(group.amount, amount);
    group.summed = true;
    return *found;
}

RowStore SalesRankingBuilder::takeRows()
{
    RowStore rows(ranking_columns::Count);
    rows.reserve(int(m_groups.size()));
    for (const Group &group : m_groups) {
        const QString quantity = group.summed ? textFromNumber(group.quantity) : group.firstQuantityText;
        rows.appendRow(QStringList{QString(), group.key, quantity, QString::number(integerPart(group.amount))});
    }
    m_groups.clear();
    m_rowOfKey.clear();
    return rows;
}

RowStore buildSalesRanking(const RecordTable &salesDetail, SalesRankingKind kind, const SalesRankingOptions &options)
{
    SalesRankingBuilder builder(kind);
    forEachSalesRecord(salesDetail, [&](int n, const SalesFigures &record) {
        const bool reportsProgress = n % 5 == 0 && options.progress;
        if (options.range) {
            if (!options.range->startsOnOrBefore(record.orderDate))
                return;
            if (options.range->endsOnOrAfter(record.orderDate))
                builder.add(record);
        } else {
            builder.add(record);
        }
        if (reportsProgress)
            options.progress(n);
    });
    return builder.takeRows();
}

void sortSalesRanking(RowStore &rows, RankingMeasure by)
{
    sortListViewColumn(rows, rankingColumn(by), SortByNumber, /*ascending=*/false);
}

void numberSalesRanking(RowStore &rows)
{
    for (int row = 0; row < rows.rowCount(); ++row)
        rows.setCell(row, ranking_columns::Position, QString::number(row + 1));
}
