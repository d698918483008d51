#include "server/core/query_server.h"

#include "server/core/reply_rows.h"
#include "server/core/request_tables.h"
#include "server/core/server_log.h"
#include "server/core/wire_text.h"

QueryServer::QueryServer(Paths paths, int spacingMs)
    : m_paths(std::move(paths))
    , m_spacingMs(std::max(0, spacingMs))
{
}

QueryServer::~QueryServer() = default;

bool QueryServer::holdsTables() const
{
    return m_running && m_running->account != nullptr;
}

ServerActions QueryServer::clientEntered(ConnectionId connection)
{
    m_connections.try_emplace(connection);
    return {ServerAction::log(server_log::ClientEntered.toString())};
}

ServerActions QueryServer::dataArrived(ConnectionId connection, QByteArrayView bytes)
{
    const auto found = m_connections.find(connection);
    if (found == m_connections.end())
        return {};
    const auto text = found->second.append(bytes);
    if (!text)
        return {};
    return handleRequest(connection, QueryRequest::fromText(*text));
}

ServerActions QueryServer::clientLeft(ConnectionId connection)
{
    if (m_connections.erase(connection) == 0)
        return {};
    ServerActions out{ServerAction::log(server_log::ClientLeft.toString())};
    if (m_running && m_running->connection == connection)
        endQuery(out);
    return out;
}

ServerActions QueryServer::handleRequest(ConnectionId connection, const QueryRequest &request)
{
    const auto command = request.command();
    // An unknown word gets no answer. A running query keeps blinking: the request has nothing
    // to do with it.
    if (!command)
        return {};
    if (*command == QueryCommand::Login)
        return login(connection, request);
    return startQuery(connection, *command, request);
}

ServerActions QueryServer::login(ConnectionId connection, const QueryRequest &request)
{
    if (!request.namesAccount())
        return {ServerAction::send(connection, wire::encode(wire::LoginFailed))};
    auto account = openRequestTables(m_paths, request.accountName(), request.password(), loginTables());
    if (!account)
        return {ServerAction::send(connection, wire::encode(wire::WrongPassword))};
    account->close();

    ServerActions out{
        ServerAction::log(queryCommandLogPhrase(QueryCommand::Login) + request.accountName()),
        ServerAction::send(connection, wire::encode(wire::LoginSucceeded)),
        ServerAction::disconnect(connection),
    };
    forgetConnection(connection, out);
    return out;
}

ServerActions QueryServer::startQuery(ConnectionId connection, QueryCommand command, const QueryRequest &request)
{
    if (m_running)
        return {ServerAction::send(connection, wire::encode(wire::Busy))};
    if (!request.namesAccount())
        return {ServerAction::send(connection, wire::encode(wire::Failed))};
    auto account = openRequestTables(m_paths, request.accountName(), request.password(), queryTables());
    if (!account)
        return {ServerAction::send(connection, wire::encode(wire::Failed))};

    m_running = RunningQuery{connection, command, std::move(account), false, {}};
    ++m_ticket;
    return {
        ServerAction::startBlink(),
        ServerAction::log(queryCommandLogPhrase(command)),
        ServerAction::send(connection, wire::encode(wire::Clear)),
        ServerAction::wake(m_spacingMs, m_ticket),
    };
}

void QueryServer::computeSteps(RunningQuery &query) const
{
    const std::vector<ReplyRow> rows = computeReplyRows(query.command, query.account->table(TableId::PurchaseDetail),
                                                        query.account->table(TableId::SalesDetail));
    query.steps.push_back({wire::encode(wire::DownloadStarts), m_spacingMs});
    for (const ReplyRow &row : rows)
        query.steps.push_back({wire::replyRow(row.first, row.second), m_spacingMs});
    if (queryBody(query.command) != QueryBody::MonthlyStatistics)
        query.steps.back().waitAfterMs += m_spacingMs;
    query.steps.push_back({wire::encode(wire::DownloadDone), 0});
    query.rowsComputed = true;
}

ServerActions QueryServer::wake(quint64 ticket)
{
    if (!m_running || ticket != m_ticket)
        return {};
    RunningQuery &query = *m_running;
    if (!query.rowsComputed)
        computeSteps(query);

    ReplyStep step = std::move(query.steps.front());
    query.steps.pop_front();
    ServerActions out{ServerAction::send(query.connection, std::move(step.message))};
    if (query.steps.empty())
        endQuery(out);
    else
        out.push_back(ServerAction::wake(step.waitAfterMs, m_ticket));
    return out;
}

void QueryServer::endQuery(ServerActions &out)
{
    if (m_running->account)
        m_running->account->close();
    m_running.reset();
    out.push_back(ServerAction::stopBlink());
}

void QueryServer::forgetConnection(ConnectionId connection, ServerActions &out)
{
    m_connections.erase(connection);
    if (m_running && m_running->connection == connection)
        endQuery(out);
}
