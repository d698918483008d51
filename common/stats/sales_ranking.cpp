#include "common/stats/sales_ranking.h"

#include "common/lists/list_sort.h"
#include "common/stats/number_sum.h"
#include "common/text/gbk.h"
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

std::optional<QByteArray> itemNumberOf(QByteArrayView item)
{
    if (item.isEmpty())
        return std::nullopt;
    const qsizetype slash = item.indexOf('/');
    return (slash < 0 ? item : item.first(slash)).toByteArray();
}

SalesRankingBuilder::SalesRankingBuilder(SalesRankingKind kind)
    : m_kind(kind)
{
}

bool SalesRankingBuilder::add(const SalesFigures &record)
{
    QByteArray key;
    if (m_kind == SalesRankingKind::Sole) {
        auto itemNumber = itemNumberOf(QByteArrayView(record.itemBytes));
        if (!itemNumber)
            return false;
        key = std::move(*itemNumber);
    } else {
        key = record.partyBytes;
    }

    addToKey(std::move(key), record.quantity, record.amount);
    return true;
}

int SalesRankingBuilder::addToKey(QByteArray keyBytes, const QString &quantityText, QStringView amountText)
{
    const auto found = m_rowOfKey.constFind(keyBytes);
    QString text = found == m_rowOfKey.constEnd() ? gbk::decode(keyBytes) : QString();
    return addToGroup(std::move(keyBytes), std::move(text), quantityText, amountText);
}

int SalesRankingBuilder::addToKey(QString key, const QString &quantityText, QStringView amountText)
{
    // A text key stands for its GBK bytes. A text without a GBK form cannot be stored bytes;
    // behind a zero byte, which no stored text holds, it keeps a key of its own.
    QByteArray bytes = gbk::encode(key).value_or(QByteArray(1, '\0') + key.toUtf8());
    return addToGroup(std::move(bytes), std::move(key), quantityText, amountText);
}

int SalesRankingBuilder::addToGroup(QByteArray keyBytes, QString keyText, const QString &quantityText,
                                    QStringView amountText)
{
    const double quantity = numberFromText(quantityText);
    const double amount = numberFromText(amountText);
    const auto found = m_rowOfKey.constFind(keyBytes);
    if (found == m_rowOfKey.constEnd()) {
        const int row = int(m_groups.size());
        m_rowOfKey.insert(std::move(keyBytes), row);
        m_groups.push_back(Group{std::move(keyText), quantityText, quantity, amount, false});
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
        rows.appendRow(QStringList{QString(), group.key, quantity, wholeNumberText(group.amount)});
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
