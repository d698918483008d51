#include "server/core/query_server.h"

#include "server/core/request_tables.h"
#include "server/core/server_log.h"
#include "server/core/wire_text.h"

QueryServer::QueryServer(Paths paths, int spacingMs, RowComputation computation)
    : m_paths(std::move(paths))
    , m_spacingMs(std::max(0, spacingMs))
    , m_computation(std::move(computation))
{
}

QueryServer::~QueryServer() = default;

bool QueryServer::holdsTables() const
{
    return m_running && m_running->tables != nullptr;
}

int QueryServer::workOut(ServerWork::Kind kind) const
{
    return kind == ServerWork::Kind::KeyDerivation ? m_derivations.out : m_computations.out;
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
    dropUnwantedWork();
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
    const auto opening = TableOpening::start(m_paths, request.accountName(), request.password(), loginTables());
    if (!opening)
        return {ServerAction::send(connection, wire::encode(wire::WrongPassword))};
    if (waitingLogins() >= MaxWaitingLogins)
        return {ServerAction::send(connection, wire::encode(wire::Busy))};

    ServerActions out;
    const auto connected = [this, connection] { return m_connections.contains(connection); };
    // The place goes with the callback, which lives as long as any of the login's opens is
    // waiting or out.
    openTables(
        opening, false, connected,
        [this, connection, accountName = request.accountName(), opening,
         place = std::make_shared<LoginPlace>(m_waitingLogins)](ServerActions &done) {
            loginTablesOpened(connection, accountName, *opening, done);
        },
        out);
    return out;
}

void QueryServer::loginTablesOpened(ConnectionId connection, const QString &accountName, TableOpening &opening,
                                    ServerActions &out)
{
    // A client that has left, or that an earlier login on it has closed, gets nothing.
    if (!m_connections.contains(connection))
        return;
    if (!opening.take()) {
        out.push_back(ServerAction::send(connection, wire::encode(wire::WrongPassword)));
        return;
    }
    out.push_back(ServerAction::log(queryCommandLogPhrase(QueryCommand::Login) + accountName));
    out.push_back(ServerAction::send(connection, wire::encode(wire::LoginSucceeded)));
    out.push_back(ServerAction::disconnect(connection));
    forgetConnection(connection, out);
}

ServerActions QueryServer::startQuery(ConnectionId connection, QueryCommand command, const QueryRequest &request)
{
    if (m_running)
        return {ServerAction::send(connection, wire::encode(wire::Busy))};
    if (!request.namesAccount())
        return {ServerAction::send(connection, wire::encode(wire::Failed))};
    const auto opening = TableOpening::start(m_paths, request.accountName(), request.password(), queryTables());
    if (!opening)
        return {ServerAction::send(connection, wire::encode(wire::Failed))};

    // Busy from here: a query arriving while these tables open is refused.
    const quint64 ticket = ++m_lastTicket;
    m_running = RunningQuery{connection, command, ticket, nullptr, std::nullopt, ReplyWait::Tables, 0};
    ServerActions out;
    // A query's opens go first: the server refuses every other query until they are done.
    openTables(
        opening, true, [this, ticket] { return isRunning(ticket); },
        [this, ticket, opening](ServerActions &done) {
            if (isRunning(ticket))
                queryTablesOpened(*opening, done);
        },
        out);
    return out;
}

namespace {

// Everything from "开始下载丨" on. Built on the worker with the rows: encoding a long ranking
// is work too.
template <typename Steps>
Steps replySteps(const std::vector<ReplyRow> &rows, QueryCommand command, int spacingMs)
{
    Steps steps;
    steps.push_back({wire::encode(wire::DownloadStarts), spacingMs});
    for (const ReplyRow &row : rows)
        steps.push_back({wire::replyRow(row.first, row.second), spacingMs});
    if (queryBody(command) != QueryBody::MonthlyStatistics)
        steps.back().waitAfterMs += spacingMs;
    steps.push_back({wire::encode(wire::DownloadDone), 0});
    return steps;
}

} // namespace

void QueryServer::queryTablesOpened(TableOpening &opening, ServerActions &out)
{
    RunningQuery &query = *m_running;
    std::shared_ptr<const RequestTables> tables = opening.take();
    if (!tables) {
        out.push_back(ServerAction::send(query.connection, wire::encode(wire::Failed)));
        m_running.reset();
        return;
    }
    query.tables = tables;
    out.push_back(ServerAction::startBlink());
    out.push_back(ServerAction::log(queryCommandLogPhrase(query.command)));
    sendSpaced(wire::encode(wire::Clear), m_spacingMs, out);

    // The rows are computed during the wait after "清空丨". The work keeps the tables open even
    // when the query ends first (its client leaves); they close when it returns.
    auto steps = std::make_shared<ReplySteps>();
    auto work = std::make_shared<ServerWork>(ServerWork{
        ServerWork::Kind::Computation,
        [steps, tables, command = query.command, computation = m_computation, spacing = m_spacingMs] {
            const std::vector<ReplyRow> rows = computation(command, tables->table(TableId::PurchaseDetail),
                                                           tables->table(TableId::SalesDetail));
            *steps = replySteps<ReplySteps>(rows, command, spacing);
        }});
    const quint64 ticket = query.ticket;
    schedule(Work{std::move(work), [this, ticket] { return isRunning(ticket); },
                  [this, ticket, steps](ServerActions &done) {
                      if (isRunning(ticket))
                          rowsComputed(std::move(*steps), done);
                  }},
             false, out);
}

void QueryServer::rowsComputed(ReplySteps steps, ServerActions &out)
{
    m_running->steps = std::move(steps);
    if (m_running->waitingFor == ReplyWait::Rows)
        sendNextStep(out);
}

void QueryServer::sendSpaced(QByteArray message, int waitAfterMs, ServerActions &out)
{
    RunningQuery &query = *m_running;
    query.waitingFor = ReplyWait::Written;
    query.waitAfterMs = waitAfterMs;
    out.push_back(ServerAction::send(query.connection, std::move(message), query.ticket));
}

ServerActions QueryServer::messageWritten(quint64 ticket)
{
    if (!isRunning(ticket) || m_running->waitingFor != ReplyWait::Written)
        return {};
    m_running->waitingFor = ReplyWait::Wake;
    return {ServerAction::wake(m_running->waitAfterMs, ticket)};
}

ServerActions QueryServer::wake(quint64 ticket)
{
    if (!isRunning(ticket) || m_running->waitingFor != ReplyWait::Wake)
        return {};
    ServerActions out;
    sendNextStep(out);
    return out;
}

void QueryServer::sendNextStep(ServerActions &out)
{
    RunningQuery &query = *m_running;
    if (!query.steps) {
        query.waitingFor = ReplyWait::Rows;
        return;
    }
    ReplyStep step = std::move(query.steps->front());
    query.steps->pop_front();
    if (!query.steps->empty()) {
        sendSpaced(std::move(step.message), step.waitAfterMs, out);
        return;
    }
    // "下载完成丨": nothing follows it, so nothing waits for it to be written.
    out.push_back(ServerAction::send(query.connection, std::move(step.message)));
    endQuery(out);
}

void QueryServer::endQuery(ServerActions &out)
{
    // The blink starts with the tables; a query that ends while they open never blinked.
    const bool blinking = m_running->tables != nullptr;
    m_running.reset();
    if (blinking)
        out.push_back(ServerAction::stopBlink());
}

void QueryServer::forgetConnection(ConnectionId connection, ServerActions &out)
{
    m_connections.erase(connection);
    if (m_running && m_running->connection == connection)
        endQuery(out);
    dropUnwantedWork();
}

void QueryServer::openTables(const std::shared_ptr<TableOpening> &opening, bool urgent, std::function<bool()> wanted,
                             std::function<void(ServerActions &)> opened, ServerActions &out)
{
    auto remaining = std::make_shared<int>(opening->tableCount());
    auto whenAllOpened = std::make_shared<std::function<void(ServerActions &)>>(std::move(opened));
    for (int i = 0; i < opening->tableCount(); ++i) {
        auto work = std::make_shared<ServerWork>(ServerWork{ServerWork::Kind::KeyDerivation, [opening, i] {
                                                                opening->openOne(i);
                                                            }});
        schedule(Work{std::move(work), wanted,
                      [remaining, whenAllOpened](ServerActions &done) {
                          if (--*remaining == 0)
                              (*whenAllOpened)(done);
                      }},
                 urgent, out);
    }
}

QueryServer::WorkQueue &QueryServer::queueOf(ServerWork::Kind kind)
{
    return kind == ServerWork::Kind::KeyDerivation ? m_derivations : m_computations;
}

void QueryServer::schedule(Work work, bool urgent, ServerActions &out)
{
    WorkQueue &queue = queueOf(work.work->kind);
    (urgent ? queue.urgent : queue.waiting).push_back(std::move(work));
    handOut(queue, out);
}

void QueryServer::dropUnwantedWork()
{
    for (WorkQueue *queue : {&m_derivations, &m_computations}) {
        for (std::deque<Work> *waiting : {&queue->urgent, &queue->waiting})
            std::erase_if(*waiting, [](const Work &work) { return work.wanted && !work.wanted(); });
    }
}

void QueryServer::handOut(WorkQueue &queue, ServerActions &out)
{
    while (queue.out < queue.limit && !(queue.urgent.empty() && queue.waiting.empty())) {
        std::deque<Work> &from = queue.urgent.empty() ? queue.waiting : queue.urgent;
        Work work = std::move(from.front());
        from.pop_front();
        if (work.wanted && !work.wanted())
            continue;
        const quint64 ticket = ++m_lastTicket;
        ++queue.out;
        out.push_back(ServerAction::run(work.work, ticket));
        m_workOut.emplace(ticket, std::move(work));
    }
}

ServerActions QueryServer::workDone(quint64 ticket)
{
    const auto found = m_workOut.find(ticket);
    if (found == m_workOut.end())
        return {};
    Work work = std::move(found->second);
    m_workOut.erase(found);
    WorkQueue &queue = queueOf(work.work->kind);
    --queue.out;
    ServerActions out;
    if (work.done)
        work.done(out);
    handOut(queue, out);
    return out;
}
