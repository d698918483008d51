#include "common/stats/sales_ranking.h"

#include "common/lists/list_sort.h"
#include "common/text/date_text.h"
#include "common/text/gbk.h"

#include <bit>
#include <string_view>
#include <unordered_map>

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
    const auto found = m_rowOfKey.constFind(keyBytes);
    int row = 0;
    if (found != m_rowOfKey.constEnd()) {
        row = *found;
        m_groups[std::size_t(row)].summed = true;
    } else {
        row = startGroup(std::move(keyBytes), std::move(keyText), quantityText);
    }
    Group &group = m_groups[std::size_t(row)];
    group.quantity.addText(quantityText);
    group.amount.addText(amountText);
    return row;
}

int SalesRankingBuilder::startGroup(QByteArray keyBytes, QString keyText, const QString &quantityText)
{
    const int row = int(m_groups.size());
    m_rowOfKey.insert(keyBytes, row);
    m_groups.push_back(Group{std::move(keyBytes), std::move(keyText), quantityText, {}, {}, false});
    return row;
}

int SalesRankingBuilder::addSums(QByteArrayView keyBytes, const QString &firstQuantityText, const DecimalSum &quantity,
                                 const DecimalSum &amount, int records)
{
    const auto found = m_rowOfKey.constFind(QByteArray::fromRawData(keyBytes.data(), keyBytes.size()));
    int row = 0;
    if (found != m_rowOfKey.constEnd()) {
        row = *found;
        m_groups[std::size_t(row)].summed = true;
    } else {
        row = startGroup(keyBytes.toByteArray(), gbk::decode(keyBytes), firstQuantityText);
        m_groups[std::size_t(row)].summed = records > 1;
    }
    Group &group = m_groups[std::size_t(row)];
    group.quantity.add(quantity);
    group.amount.add(amount);
    return row;
}

RowStore SalesRankingBuilder::takeRows(std::vector<QByteArray> *keys)
{
    RowStore rows(ranking_columns::Count);
    rows.reserve(int(m_groups.size()));
    if (keys) {
        keys->clear();
        keys->reserve(m_groups.size());
    }
    for (Group &group : m_groups) {
        const QString quantity = group.summed ? group.quantity.text() : group.firstQuantityText;
        rows.appendRow(QStringList{QString(), group.key, quantity, group.amount.integerText()});
        if (keys)
            keys->push_back(std::move(group.keyBytes));
    }
    m_groups.clear();
    m_rowOfKey.clear();
    return rows;
}

namespace {

// What a reader thread finds in one run of records: the keys of the counted records in the order
// the run meets them, and each key's sums over the run.
struct RankingRun {
    struct KeySums {
        DecimalSum quantity;
        DecimalSum amount;
        int records = 0;
    };
    std::vector<QByteArray> keys;
    std::vector<QString> firstQuantityTexts; // 物品数量 of each key's first record in the run
    std::vector<KeySums> sums;               // by key
    std::vector<int> progress; // the record numbers at which the build reports progress
};

class RankingRunReader {
public:
    RankingRunReader(const SalesFiguresReader &fields, SalesRankingKind kind, const SalesRankingOptions &options)
        : m_fields(fields), m_kind(kind), m_options(options)
    {
        if (options.range)
            m_days.emplace(*options.range);
    }

    void read(const RecordRun &run, RankingRun &result) const
    {
        std::unordered_map<std::string_view, int> keyIndex;
        // The range is tested once per day; records of one day often follow each other.
        qint64 lastDay = 0;
        std::pair<bool, bool> lastTest{false, false};
        bool tested = false;
        for (int i = 0; i < run.count(); ++i) {
            const Record record = run.record(i);
            if (record.isDeleted())
                continue;
            const int n = run.first() + i;
            if (m_days) {
                if (!m_fields.hasOrderDates())
                    continue; // no record has a date text, so none is in the range
                const qint64 day =
                    julianDayOfOleDate(std::bit_cast<double>(record.rawDateTime(m_fields.orderDateField())));
                if (!tested || day != lastDay) {
                    const QDate date = QDate::fromJulianDay(day);
                    lastTest = {m_days->startsOnOrBefore(date), m_days->endsOnOrAfter(date)};
                    lastDay = day;
                    tested = true;
                }
                if (!lastTest.first)
                    continue;
                if (lastTest.second)
                    add(record, keyIndex, result);
            } else {
                add(record, keyIndex, result);
            }
            if (n % 5 == 0 && m_options.progress)
                result.progress.push_back(n);
        }
    }

private:
    void add(const Record &record, std::unordered_map<std::string_view, int> &keyIndex, RankingRun &result) const
    {
        QByteArrayView key;
        if (m_kind == SalesRankingKind::Sole) {
            const QByteArrayView item = record.rawText(m_fields.itemField());
            if (item.isEmpty())
                return; // no ItemNumber
            const qsizetype slash = item.indexOf('/');
            key = slash < 0 ? item : item.first(slash);
        } else {
            key = record.rawText(m_fields.partyField());
        }
        auto found = keyIndex.find(std::string_view(key.data(), std::size_t(key.size())));
        if (found == keyIndex.end()) {
            // The key's bytes stay where they are while `keys` grows, so the view stays valid.
            result.keys.push_back(key.toByteArray());
            const QByteArray &stored = result.keys.back();
            found = keyIndex.emplace(std::string_view(stored.constData(), std::size_t(stored.size())),
                                     int(result.keys.size()) - 1)
                        .first;
            result.firstQuantityTexts.push_back(record.text(m_fields.quantityField()));
            result.sums.emplace_back();
        }
        RankingRun::KeySums &sums = result.sums[std::size_t(found->second)];
        sums.quantity.addText(record.rawText(m_fields.quantityField()));
        sums.amount.addText(record.rawText(m_fields.amountField()));
        ++sums.records;
    }

    const SalesFiguresReader &m_fields;
    SalesRankingKind m_kind;
    const SalesRankingOptions &m_options;
    std::optional<RankingDayTest> m_days;
};

// The ranking read on the reader threads; false (and `builder` unusable) when the scan did not
// read every record unchanged.
bool buildInParallel(const RecordTable &salesDetail, SalesRankingKind kind, const SalesRankingOptions &options,
                     SalesRankingBuilder &builder)
{
    const SalesFiguresReader fields(salesDetail.layout());
    const RankingRunReader reader(fields, kind, options);
    return salesDetail.scanParallelInOrder<RankingRun>(
        fields.scanFields(), [&](const RecordRun &run, RankingRun &result) { reader.read(run, result); },
        [&](const RankingRun &result) {
            // Keys in the order the run met them: first-seen order over all runs.
            for (std::size_t k = 0; k < result.keys.size(); ++k) {
                const RankingRun::KeySums &sums = result.sums[k];
                builder.addSums(result.keys[k], result.firstQuantityTexts[k], sums.quantity, sums.amount, sums.records);
            }
            for (const int n : result.progress)
                options.progress(n);
        });
}

} // namespace

RowStore buildSalesRanking(const RecordTable &salesDetail, SalesRankingKind kind, const SalesRankingOptions &options)
{
    {
        SalesRankingBuilder builder(kind);
        if (buildInParallel(salesDetail, kind, options, builder))
            return builder.takeRows(options.keys);
    }
    // A read failed or the table changed under the readers: one pass in record order, which
    // stops where the reads stop.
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
    return builder.takeRows(options.keys);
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
