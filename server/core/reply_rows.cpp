/*
 * Turns a query command and the request's two open tables into the rows of its reply.
 * computeReplyRows picks the builder by command: the counterparty lists scan one detail table, the
 * monthly figures come from statistics of 销售详细, and the rankings build, sort and then read a sales
 * ranking. Each call builds its rows fresh and keeps no state between calls.
 */
#include "server/core/reply_rows.h"

#include "common/store/table_catalog.h"
#include "common/text/gbk.h"

#include <QSet>

std::vector<ReplyRow> counterpartyRows(const RecordTable &detail)
{
    const int party = detail.fieldIndex(fields::Party);
    const int item = detail.fieldIndex(fields::Item);
    const int contact = detail.fieldIndex(fields::Contact);
    std::vector<ReplyRow> rows;
    // Names are told apart by their stored bytes; only the reply turns them into text.
    QSet<QByteArray> seen;
    // Returning true keeps the scan going; deleted records are skipped and add no name to `seen`.
    detail.scan([&](int, const Record &record) {
        if (record.isDeleted())
            return true;
        QByteArray name = record.rawText(party).toByteArray();
        // The first record with a name gives the row's 配送物品 and 联系方式: records A, B, A yield rows A
        // then B.
        if (seen.contains(name))
            return true;
        rows.push_back({gbk::decode(name), u'[' + record.text(item) + u']' + record.text(contact)});
        // The name is moved only after decode has read it for the row.
        seen.insert(std::move(name));
        return true;
    });
    return rows;
}

std::vector<ReplyRow> monthlyStatisticsRows(const MonthlyStatistics &statistics)
{
    std::vector<ReplyRow> rows;
    // One year row, then one for each month from 1 to MonthCount.
    rows.reserve(1 + MonthlyStatistics::MonthCount);
    rows.push_back({QStringLiteral("全年"), statistics.yearText()});
    for (int month = 1; month <= MonthlyStatistics::MonthCount; ++month)
        rows.push_back({MonthlyStatistics::monthName(month), statistics.monthText(month)});
    return rows;
}

std::vector<ReplyRow> rankingRows(const RowStore &ranking, RankingMeasure measure)
{
    std::vector<ReplyRow> rows;
    // The rows keep the ranking's order, so the ranking must already be sorted by `measure`.
    rows.reserve(std::size_t(ranking.rowCount()));
    for (int row = 0; row < ranking.rowCount(); ++row)
        rows.push_back({ranking.cell(row, ranking_columns::Key), ranking.cell(row, rankingColumn(measure))});
    return rows;
}

namespace {

std::vector<ReplyRow> serverRanking(const RecordTable &salesDetail, SalesRankingKind kind, RankingMeasure measure)
{
    RowStore ranking = buildSalesRanking(salesDetail, kind);
    sortSalesRanking(ranking, measure);
    return rankingRows(ranking, measure);
}

} // namespace

std::vector<ReplyRow> computeReplyRows(QueryCommand command, const RecordTable &purchaseDetail,
                                       const RecordTable &salesDetail)
{
    switch (command) {
    case QueryCommand::PurchaseParties:
        return counterpartyRows(purchaseDetail);
    case QueryCommand::SalesParties:
        return counterpartyRows(salesDetail);
    case QueryCommand::MonthlyQuantity:
        return monthlyStatisticsRows(monthlyStatisticsOfTable(salesDetail, MonthlyMeasure::Quantity));
    case QueryCommand::MonthlyAmount:
        return monthlyStatisticsRows(monthlyStatisticsOfTable(salesDetail, MonthlyMeasure::Amount));
    case QueryCommand::SoleByQuantity:
        return serverRanking(salesDetail, SalesRankingKind::Sole, RankingMeasure::Quantity);
    case QueryCommand::SoleByAmount:
        return serverRanking(salesDetail, SalesRankingKind::Sole, RankingMeasure::Amount);
    case QueryCommand::CustomerByQuantity:
        return serverRanking(salesDetail, SalesRankingKind::Customer, RankingMeasure::Quantity);
    case QueryCommand::CustomerByAmount:
        return serverRanking(salesDetail, SalesRankingKind::Customer, RankingMeasure::Amount);
    // Login asks for no rows and falls through to the empty list.
    case QueryCommand::Login:
        break;
    }
    return {};
}
