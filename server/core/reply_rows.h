#pragma once

#include "common/engine/record_table.h"
#include "common/stats/monthly_statistics.h"
#include "common/stats/sales_ranking.h"
#include "server/core/query_command.h"

#include <QString>

#include <vector>

// The two values of one data message ("添加客户丨" + first + "丨" + second).
struct ReplyRow {
    QString first;
    QString second;

    friend bool operator==(const ReplyRow &, const ReplyRow &) = default;
};

// One row per distinct 厂商地址 of `detail` (进货详细 or 销售详细, names compared by their stored
// bytes), in order of first occurrence:
// the name, then "[" + 配送物品 + "]" + 联系方式 of the first record with that name.
std::vector<ReplyRow> counterpartyRows(const RecordTable &detail);

// "全年" and the year figure, then "一月" .. "十二月" with their figures.
std::vector<ReplyRow> monthlyStatisticsRows(const MonthlyStatistics &statistics);

// The ranking's key and the measure's column of every row, top-down.
std::vector<ReplyRow> rankingRows(const RowStore &ranking, RankingMeasure measure);

// The rows that answer `command` (not Login) from the request's open tables: the counterparty
// lists read 进货详细 or 销售详细, the others 销售详细.
std::vector<ReplyRow> computeReplyRows(QueryCommand command, const RecordTable &purchaseDetail,
                                       const RecordTable &salesDetail);
