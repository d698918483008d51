/*
 * Maps each QueryCommand to its wire word and log phrase through one table indexed by the enum's
 * value. Also sorts the non-login commands into the three kinds of reply body.
 */
#include "server/core/query_command.h"

#include <array>

namespace {

struct CommandText {
    QueryCommand command;
    const char16_t *word;
    const char16_t *logPhrase;
};

// Rows must stay in enum order: textOf indexes by the enum's number, so a moved row would give a
// command another command's word and phrase.
constexpr std::array<CommandText, QueryCommandCount> Commands{{
    {QueryCommand::Login, u"登录", u"  客户登录，帐号："},
    {QueryCommand::PurchaseParties, u"进货客户查看", u"  查看进货客户"},
    {QueryCommand::SalesParties, u"销售客户查看", u"  查看销售客户"},
    {QueryCommand::MonthlyQuantity, u"数量分月数据统计", u"  查询数量分月统计"},
    {QueryCommand::MonthlyAmount, u"金额分月数据统计", u"  查询金额分月统计"},
    {QueryCommand::SoleByQuantity, u"数量鞋底销量排行", u"  查询数量鞋底销量排行"},
    {QueryCommand::SoleByAmount, u"金额鞋底销量排行", u"  查询金额鞋底销量排行"},
    {QueryCommand::CustomerByQuantity, u"数量客户销量排行", u"  查询数量客户销量排行"},
    {QueryCommand::CustomerByAmount, u"金额客户销量排行", u"  查询金额客户销量排行"},
}};

const CommandText &textOf(QueryCommand command)
{
    return Commands[std::size_t(command)];
}

} // namespace

QString queryCommandWord(QueryCommand command)
{
    return QString::fromUtf16(textOf(command).word);
}

std::optional<QueryCommand> queryCommandFromWord(QStringView word)
{
    // A linear scan of the nine rows. The first exact match wins, so the table order is also the
    // comparison order.
    for (const CommandText &entry : Commands) {
        if (word == QStringView(entry.word))
            return entry.command;
    }
    return std::nullopt;
}

QString queryCommandLogPhrase(QueryCommand command)
{
    return QString::fromUtf16(textOf(command).logPhrase);
}

QueryBody queryBody(QueryCommand command)
{
    switch (command) {
    case QueryCommand::PurchaseParties:
    case QueryCommand::SalesParties:
        return QueryBody::Counterparties;
    case QueryCommand::MonthlyQuantity:
    case QueryCommand::MonthlyAmount:
        return QueryBody::MonthlyStatistics;
    // Login lands here too, which is why the header rules it out.
    default:
        return QueryBody::Ranking;
    }
}
