#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The nine command words a client may send, in the order in which a request's first item is
// compared with them.
enum class QueryCommand {
    Login,              // 登录
    PurchaseParties,    // 进货客户查看
    SalesParties,       // 销售客户查看
    MonthlyQuantity,    // 数量分月数据统计
    MonthlyAmount,      // 金额分月数据统计
    SoleByQuantity,     // 数量鞋底销量排行
    SoleByAmount,       // 金额鞋底销量排行
    CustomerByQuantity, // 数量客户销量排行
    CustomerByAmount,   // 金额客户销量排行
};

inline constexpr int QueryCommandCount = 9;

QString queryCommandWord(QueryCommand command);

// The command whose word equals `word` exactly; nothing for any other text.
std::optional<QueryCommand> queryCommandFromWord(QStringView word);

// The log phrase of an accepted request (the login's is followed by the account name).
QString queryCommandLogPhrase(QueryCommand command);

enum class QueryBody { Counterparties, MonthlyStatistics, Ranking };
QueryBody queryBody(QueryCommand command); // not for Login
