#pragma once

#include "common/engine/record_table.h"
#include "common/lists/row_store.h"
#include "common/stats/ranking_date_range.h"
#include "common/stats/sales_figures.h"
#include "common/text/decimal_sum.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// Sales rankings of 销售详细, shared by the ledger's ranking page and the query server.
//
// A ranking is a RowStore in the four columns below (the layout of both ranking lists), one row
// per key, in the order in which the keys first occur until it is sorted:
//   序号      empty until numberSalesRanking (the server never writes it);
//   key       the ItemNumber (SoleRanking) or 厂商地址 (CustomerRanking), compared exactly: by
//             the stored bytes, so that names that differ only in bytes without a GBK form
//             (both shown as "?") stay two rows;
//   销售数量  the record's 物品数量 text unchanged for a key met once, else the exact sum of the
//             texts (DecimalSum), written without exponent or trailing zeros;
//   销售金额  the integer part of the exact sum of 物品总额, as text.
//
// What the two programs do differently is left to the caller:
//   - records: the server ranks every record; the ledger every record or those in a
//     RankingDateRange;
//   - order: the server sorts by the measure its command names; the ledger by 销售数量 or
//     销售金额 after its analysis page (the customer ranking always by 销售数量 when built);
//   - 序号: the ledger numbers the rows after sorting, the server leaves the column empty.
enum class SalesRankingKind {
    Sole,     // by ItemNumber, the part of 配送物品 before the first "/"
    Customer, // by 厂商地址
};

enum class RankingMeasure {
    Quantity, // 销售数量
    Amount,   // 销售金额
};

namespace ranking_columns {
inline constexpr int Position = 0; // 序号
inline constexpr int Key = 1;      // 货号 or 厂商地址
inline constexpr int Quantity = 2; // 销售数量
inline constexpr int Amount = 3;   // 销售金额
inline constexpr int Count = 4;
} // namespace ranking_columns

int rankingColumn(RankingMeasure measure);

// The part of `item` before the first "/" (the whole text when it holds none); nothing for an
// empty 配送物品, which has no ItemNumber. "/x" gives the empty ItemNumber.
std::optional<QString> itemNumberOf(QStringView item);
// The same cut on the stored GBK bytes ("/" is never the second byte of a GBK character).
std::optional<QByteArray> itemNumberOf(QByteArrayView item);

// Groups records one by one.
class SalesRankingBuilder {
public:
    explicit SalesRankingBuilder(SalesRankingKind kind);

    // Adds one record to its key's row, or starts a row. A sole ranking passes over a record
    // without ItemNumber; returns whether the record was counted.
    bool add(const SalesFigures &record);

    // Adds a quantity and an amount text to the row of `key` (compared exactly), starting the row
    // when the key is new; the ranking's own grouping for other keys, such as the breakdowns of
    // one ranking row. Returns the row's index, which stays its place in first-seen order.
    int addToKey(QString key, const QString &quantityText, QStringView amountText);
    // The same for a key given as stored bytes (GBK, as SalesFigures holds them), shown decoded.
    int addToKey(QByteArray keyBytes, const QString &quantityText, QStringView amountText);

    // The same for the sums of `records` records of one key (stored bytes), summed apart (a
    // reader thread's run); `firstQuantityText` is the first one's 物品数量 as stored, shown
    // while the key has one record. Returns the row's index.
    int addSums(QByteArrayView keyBytes, const QString &firstQuantityText, const DecimalSum &quantity,
                const DecimalSum &amount, int records);

    int rowCount() const { return int(m_groups.size()); }

    // The rows in first-seen order, 序号 empty; `keys`, when given, gets each row's key as stored
    // (GBK bytes), row for row. The builder is empty afterwards.
    RowStore takeRows(std::vector<QByteArray> *keys = nullptr);

private:
    struct Group {
        QByteArray keyBytes;       // the key as stored
        QString key;               // the key's bytes decoded, as the row shows it
        QString firstQuantityText; // shown as it is while the key has one record
        DecimalSum quantity;
        DecimalSum amount;
        bool summed = false;       // a second record has been added
    };

    int addToGroup(QByteArray keyBytes, QString keyText, const QString &quantityText, QStringView amountText);
    int startGroup(QByteArray keyBytes, QString keyText, const QString &quantityText);

    SalesRankingKind m_kind;
    std::vector<Group> m_groups;
    QHash<QByteArray, int> m_rowOfKey; // by the key's stored bytes
};

struct SalesRankingOptions {
    // Only records whose 订单时间 lies in the range; every record when absent.
    std::optional<RankingDateRange> range;
    // Called with the record number at every 5th record, the ledger's progress step. In a range
    // build only at records dated on or after the start, as the ledger's progress bar moves.
    std::function<void(int)> progress;
    // When given, receives each row's key as stored (GBK bytes), row for row: what tells apart
    // rows whose shown keys are equal.
    std::vector<QByteArray> *keys = nullptr;
};

// Groups the records of `salesDetail` in record order; not sorted. The records are read on the
// engine's reader threads, which also find each record's key and numbers; the calling thread
// adds them up in record order, as one reader would.
RowStore buildSalesRanking(const RecordTable &salesDetail, SalesRankingKind kind,
                           const SalesRankingOptions &options = {});

// Sorts by 销售数量 or 销售金额 as numbers, largest first, with the lists' one sort, so that equal
// values come out in the same order in both programs.
void sortSalesRanking(RowStore &rows, RankingMeasure by);

// Writes 序号 1 .. n top-down.
void numberSalesRanking(RowStore &rows);
