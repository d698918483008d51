/*
 * Turns connection events into lists of actions for the listener, holding no sockets itself.
 * Connections sit in an activity list whose front has been silent longest; that one is closed
 * first when the bound is passed. Password checks needing a key derivation become work in one of
 * two queues, urgent for the running query and fair by sender otherwise. Work is handed out up to
 * a limit and reported back by ticket. One query runs at a time: each reply step is sent, reported
 * written, then waited on through a wake, and tickets let stale reports be ignored.
 */
#include "server/core/query_server.h"

#include "common/engine/verified_passwords.h"
#include "server/core/request_tables.h"
#include "server/core/server_log.h"
#include "server/core/wire_text.h"

namespace {

// Used only for failures where the password may still be right, so the log says why the client was
// refused.
QString openTrouble(const QString &accountName, const OpenFailure &failure)
{
    return failure.swapPending ? server_log::tablesBeingReplaced(accountName)
                               : server_log::tableTrouble(accountName, failure.table, failure.error);
}

} // namespace

// Counts the place in all three tallies at once, and the destructor undoes each. A place thus
// holds its share of the limits exactly as long as it lives; the shared counts outlive the server
// call that took it.
QueryServer::WaitingPlace::WaitingPlace(std::shared_ptr<PlaceCounts> counts, QString sender, ConnectionId connection)
    : m_counts(std::move(counts))
    , m_sender(std::move(sender))
    , m_connection(connection)
{
    ++m_counts->total;
    ++m_counts->bySender[m_sender];
    ++m_counts->byConnection[m_connection];
}

// A tally reaching zero is erased, so byConnection.contains() means the connection holds a place,
// which isIdle relies on.
QueryServer::WaitingPlace::~WaitingPlace()
{
    --m_counts->total;
    if (--m_counts->bySender[m_sender] == 0)
        m_counts->bySender.erase(m_sender);
    if (--m_counts->byConnection[m_connection] == 0)
        m_counts->byConnection.erase(m_connection);
}

// A negative spacing is taken as zero.
QueryServer::QueryServer(Paths paths, int spacingMs, RowComputation computation)
    : m_paths(std::move(paths))
    , m_spacingMs(std::max(0, spacingMs))
    , m_computation(std::move(computation))
    , m_verified(std::make_shared<VerifiedPasswords>())
{
}

QueryServer::~QueryServer() = default;

void QueryServer::setMaxConnections(int count)
{
    // At least one, because outOfHandles passes connectionCount() - 1, which is zero with a single
    // client.
    m_maxConnections = std::max(1, count);
}

bool QueryServer::holdsTables() const
{
    // A query still opening its tables is running but holds none yet.
    return m_running && m_running->tables != nullptr;
}

int QueryServer::workOut(ServerWork::Kind kind) const
{
    return kind == ServerWork::Kind::KeyDerivation ? m_derivations.out : m_computations.out;
}

ServerActions QueryServer::clientEntered(ConnectionId connection, const QString &sender)
{
    // A repeated id adds nothing: no second log line and no second activity entry.
    const auto [entry, added] = m_connections.try_emplace(connection);
    if (!added)
        return {};
    entry->second.sender = sender;
    // Newcomers join the end of the activity list; idlest() searches from its front.
    entry->second.activity = m_activity.insert(m_activity.end(), connection);
    ServerActions out{ServerAction::log(server_log::ClientEntered.toString())};
    // For example, with a bound of 100 and this the 101st connection, the idlest other idle
    // connection is dropped. The newcomer itself goes only when every other connection is busy.
    if (int(m_connections.size()) > m_maxConnections)
        makeRoom(connection, out);
    return out;
}

bool QueryServer::isIdle(ConnectionId connection) const
{
    // A connection is busy when it owns the running query or holds a waiting place for a check
    // queued or out.
    return !(m_running && m_running->connection == connection) && !m_places->byConnection.contains(connection);
}

std::optional<ConnectionId> QueryServer::idlest(std::optional<ConnectionId> except) const
{
    // Walks from the least recently active connection, so the first idle candidate found is the
    // one silent longest.
    for (const ConnectionId candidate : m_activity) {
        if (candidate != except && isIdle(candidate))
            return candidate;
    }
    return std::nullopt;
}

void QueryServer::makeRoom(ConnectionId entered, ServerActions &out)
{
    const ConnectionId victim = idlest(entered).value_or(entered);
    dropConnection(victim, victim == entered ? server_log::NewClosed : server_log::IdleClosed, out);
}

ServerActions QueryServer::closeIdlest()
{
    ServerActions out;
    // With every connection busy nothing is closed and the list stays empty.
    if (const auto victim = idlest(std::nullopt))
        dropConnection(*victim, server_log::IdleClosed, out);
    return out;
}

ServerActions QueryServer::dataArrived(ConnectionId connection, QByteArrayView bytes)
{
    const auto found = m_connections.find(connection);
    if (found == m_connections.end())
        return {};
    Connection &client = found->second;
    // Any bytes, even part of a request, move the connection to the end, making it the last to be
    // closed as idle.
    m_activity.splice(m_activity.end(), m_activity, client.activity);
    RequestBuffer::Taken taken = client.buffer.append(bytes);
    switch (taken.kind) {
    case RequestBuffer::Taken::Kind::Waiting:
        return {};
    case RequestBuffer::Taken::Kind::TooLong: {
        ServerActions out;
        // An overlong request is closed at once without an answer.
        dropConnection(connection, server_log::RequestTooLong, out);
        return out;
    }
    case RequestBuffer::Taken::Kind::Request:
        break;
    }
    return handleRequest(connection, QueryRequest::fromText(taken.text));
}

ServerActions QueryServer::clientLeft(ConnectionId connection)
{
    if (!m_connections.contains(connection))
        return {};
    // Connections the server dropped, or a login closed, were forgotten already and yield no log
    // line.
    ServerActions out{ServerAction::log(server_log::ClientLeft.toString())};
    forgetConnection(connection, out);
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

bool QueryServer::placeFree(ConnectionId connection) const
{
    // Two bounds apply: one over all senders, and one per sender key, so a single address cannot
    // take every place.
    if (m_places->total >= MaxWaitingChecks)
        return false;
    // at() needs a known connection; both callers reach here from a request on a live one.
    const auto found = m_places->bySender.find(m_connections.at(connection).sender);
    return found == m_places->bySender.end() || found->second < MaxWaitingChecksPerSender;
}

std::shared_ptr<QueryServer::WaitingPlace> QueryServer::takePlace(ConnectionId connection)
{
    // The place travels inside a callback and is released when the last copy of that callback is
    // destroyed.
    return std::make_shared<WaitingPlace>(m_places, m_connections.at(connection).sender, connection);
}

ServerActions QueryServer::login(ConnectionId connection, const QueryRequest &request)
{
    if (!request.namesAccount())
        return {ServerAction::send(connection, wire::encode(wire::LoginFailed))};
    const auto opening =
        TableOpening::start(m_paths, request.accountName(), request.password(), loginTables(), m_verified);
    // When start() gives nothing, the client is told the password is wrong.
    if (!opening)
        return {ServerAction::send(connection, wire::encode(wire::WrongPassword))};

    ServerActions out;
    bool settled = true;
    for (int i = 0; i < opening->tableCount(); ++i)
        settled = opening->settleWithoutDerivation(i) && settled;
    // A missing file decides without a derivation for the other table; any other failure waits
    // for it, which may find the password wrong.
    if (const auto failure = opening->failure(); settled || (failure && failure->isPasswordOrMissing())) {
        // Decided without any derivation: the answer goes back in this same call, and no place is
        // taken.
        loginChecked(connection, request.accountName(), *opening, out);
        return out;
    }
    // Out of places, the client is told to retry rather than queue.
    if (!placeFree(connection))
        return {ServerAction::send(connection, wire::encode(wire::Busy))};

    const QString sender = m_connections.at(connection).sender;
    // A shared test that lets queued checks for a departed client be dropped before they run (see
    // dropUnwantedWork).
    const auto connected = [this, connection] { return m_connections.contains(connection); };
    // The place goes with the callback, which lives as long as any of the login's checks is
    // waiting or out.
    settleTables(
        opening, false, sender, connected,
        [this, connection, accountName = request.accountName(), opening,
         place = takePlace(connection)](ServerActions &done) { loginChecked(connection, accountName, *opening, done); },
        out);
    return out;
}

void QueryServer::loginChecked(ConnectionId connection, const QString &accountName, TableOpening &opening,
                               ServerActions &out)
{
    // A client that has left, or that an earlier login on it has closed, gets nothing.
    if (!m_connections.contains(connection))
        return;
    if (const auto failure = opening.failure()) {
        if (failure->isPasswordOrMissing()) {
            out.push_back(ServerAction::send(connection, wire::encode(wire::WrongPassword)));
        } else {
            // The password may be right: the client is to try again, and the log says why.
            out.push_back(ServerAction::log(openTrouble(accountName, *failure)));
            out.push_back(ServerAction::send(connection, wire::encode(wire::Busy)));
        }
        return;
    }
    // The success line is logged and answered, then the connection is closed. The disconnect
    // follows the send in action order, so the answer goes out first.
    out.push_back(ServerAction::log(queryCommandLogPhrase(QueryCommand::Login) + accountName));
    out.push_back(ServerAction::send(connection, wire::encode(wire::LoginSucceeded)));
    out.push_back(ServerAction::disconnect(connection));
    // Forgotten here, so the clientLeft that follows the close returns nothing.
    forgetConnection(connection, out);
}

ServerActions QueryServer::startQuery(ConnectionId connection, QueryCommand command, const QueryRequest &request)
{
    // While a query runs, every other is refused as busy before its password is even looked at.
    if (m_running)
        return {ServerAction::send(connection, wire::encode(wire::Busy))};
    if (!request.namesAccount())
        return {ServerAction::send(connection, wire::encode(wire::Failed))};
    const auto opening =
        TableOpening::start(m_paths, request.accountName(), request.password(), queryTables(), m_verified);
    if (!opening)
        return {ServerAction::send(connection, wire::encode(wire::Failed))};

    ServerActions out;
    // The password first, on 进货详细, without the busy flag.
    constexpr int First = 0;
    // The first table failed without needing a derivation, such as a missing file, so the answer
    // needs no worker.
    if (opening->settleWithoutDerivation(First) && opening->failure()) {
        queryFailed(connection, request.accountName(), *opening->failure(), out);
        return out;
    }
    // A password already known for the first table lets the query begin at once.
    if (opening->passwordKnown(First)) {
        beginQuery(connection, command, request.accountName(), opening, out);
        return out;
    }
    if (!placeFree(connection))
        return {ServerAction::send(connection, wire::encode(wire::Busy))};

    // Only the first table is checked here; beginQuery settles the others once the query counts as
    // running.
    auto work = std::make_shared<ServerWork>(ServerWork{ServerWork::Kind::KeyDerivation, [opening] {
                                                            opening->settle(First);
                                                        }});
    // Not urgent and under the client's sender key, so this check waits its fair turn among other
    // senders' checks.
    schedule(Work{std::move(work), [this, connection] { return m_connections.contains(connection); },
                  [this, connection, command, accountName = request.accountName(), opening,
                   place = takePlace(connection)](ServerActions &done) {
                      if (!m_connections.contains(connection))
                          return;
                      if (const auto failure = opening->failure()) {
                          queryFailed(connection, accountName, *failure, done);
                          return;
                      }
                      // Another query began while this password was checked.
                      if (m_running) {
                          done.push_back(ServerAction::send(connection, wire::encode(wire::Busy)));
                          return;
                      }
                      beginQuery(connection, command, accountName, opening, done);
                  }},
             false, m_connections.at(connection).sender, out);
    return out;
}

void QueryServer::beginQuery(ConnectionId connection, QueryCommand command, const QString &accountName,
                             const std::shared_ptr<TableOpening> &opening, ServerActions &out)
{
    // Busy from here: a query arriving while these tables open is refused.
    const quint64 ticket = ++m_lastTicket;
    // A fresh ticket sets this query's callbacks apart from any earlier query's; isRunning
    // compares against it.
    m_running = RunningQuery{connection, command, accountName, ticket, nullptr, std::nullopt, ReplyWait::Tables, 0};
    // Tables that can settle without a worker do so here, so settleTables schedules only the rest.
    for (int i = 0; i < opening->tableCount(); ++i)
        opening->settleWithoutDerivation(i);
    // A query's opens go first: the server refuses every other query until they are done.
    settleTables(
        opening, true, {}, [this, ticket] { return isRunning(ticket); },
        [this, ticket, opening](ServerActions &done) {
            // A query that ended meanwhile, say because its client left, leaves the callback
            // nothing to do.
            if (isRunning(ticket))
                queryTablesOpened(*opening, done);
        },
        out);
}

namespace {

// Everything from "开始下载丨" on. Built on the worker with the rows: encoding a long ranking
// is work too.
template <typename Steps>
Steps replySteps(const std::vector<ReplyRow> &rows, QueryCommand command, int spacingMs)
{
    // With a spacing of 200 and two ranking rows, the steps run start 200, row 200, row 400, done
    // 0. With no rows, the extra wait falls on the start message itself.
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

void QueryServer::queryFailed(ConnectionId connection, const QString &accountName, const OpenFailure &failure,
                              ServerActions &out)
{
    // A wrong password or missing file is not logged, but every failure gets the same answer.
    if (!failure.isPasswordOrMissing())
        out.push_back(ServerAction::log(openTrouble(accountName, failure)));
    out.push_back(ServerAction::send(connection, wire::encode(wire::Failed)));
}

void QueryServer::queryTablesOpened(TableOpening &opening, ServerActions &out)
{
    RunningQuery &query = *m_running;
    // take() gives nothing when a table failed. The query then ends through reset rather than
    // endQuery, since it never blinked.
    std::shared_ptr<const RequestTables> tables = opening.take();
    if (!tables) {
        queryFailed(query.connection, query.accountName, *opening.failure(), out);
        m_running.reset();
        return;
    }
    query.tables = tables;
    out.push_back(ServerAction::startBlink());
    out.push_back(ServerAction::log(queryCommandLogPhrase(query.command)));
    // The clear message starts the written-then-wake cycle, so its wait overlaps the computation.
    sendSpaced(wire::encode(wire::Clear), m_spacingMs, out);

    // The rows are computed during the wait after "清空丨". The work keeps the tables open even
    // when the query ends first (its client leaves); they close when it returns.
    auto steps = std::make_shared<ReplySteps>();
    auto work = std::make_shared<ServerWork>(ServerWork{
        ServerWork::Kind::Computation,
        [steps, tables, command = query.command, computation = m_computation, spacing = m_spacingMs] {
            // Copies of the computation and spacing let the worker touch no server state; it only
            // fills the shared steps.
            const std::vector<ReplyRow> rows = computation(command, tables->table(TableId::PurchaseDetail),
                                                           tables->table(TableId::SalesDetail));
            *steps = replySteps<ReplySteps>(rows, command, spacing);
        }});
    const quint64 ticket = query.ticket;
    // Under the empty sender key, since only the running query schedules computations.
    schedule(Work{std::move(work), [this, ticket] { return isRunning(ticket); },
                  [this, ticket, steps](ServerActions &done) {
                      if (isRunning(ticket))
                          rowsComputed(std::move(*steps), done);
                  }},
             false, {}, out);
}

void QueryServer::rowsComputed(ReplySteps steps, ServerActions &out)
{
    m_running->steps = std::move(steps);
    // The reply continues here only if its wait already ended and found no steps; otherwise the
    // next wake picks them up.
    if (m_running->waitingFor == ReplyWait::Rows)
        sendNextStep(out);
}

void QueryServer::sendSpaced(QByteArray message, int waitAfterMs, ServerActions &out)
{
    RunningQuery &query = *m_running;
    // The wait starts only after messageWritten reports the bytes out, not when they were queued.
    query.waitingFor = ReplyWait::Written;
    query.waitAfterMs = waitAfterMs;
    out.push_back(ServerAction::send(query.connection, std::move(message), query.ticket));
}

ServerActions QueryServer::messageWritten(quint64 ticket)
{
    // Stale reports, from an ended query or one in another state, are dropped by ticket and state.
    if (!isRunning(ticket) || m_running->waitingFor != ReplyWait::Written)
        return {};
    m_running->waitingFor = ReplyWait::Wake;
    return {ServerAction::wake(m_running->waitAfterMs, ticket)};
}

ServerActions QueryServer::wake(quint64 ticket)
{
    // A wake for an ended query, or one already past its wait, does nothing.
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
        // The computation is still out; this state makes rowsComputed carry on the reply.
        query.waitingFor = ReplyWait::Rows;
        return;
    }
    // The steps list is never empty here, since every step but the last is sent spaced and the
    // last ends the query.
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
    const auto found = m_connections.find(connection);
    if (found == m_connections.end())
        return;
    // The activity entry goes before the map entry that holds its iterator.
    m_activity.erase(found->second.activity);
    m_connections.erase(found);
    if (m_running && m_running->connection == connection)
        endQuery(out);
    // Any queued work whose client or query has gone is removed now, before it can take a worker.
    dropUnwantedWork();
}

void QueryServer::dropConnection(ConnectionId connection, QStringView phrase, ServerActions &out)
{
    // Drop comes first so the listener aborts the socket. Its later clientLeft finds the
    // connection forgotten and returns nothing.
    out.push_back(ServerAction::drop(connection));
    out.push_back(ServerAction::log(phrase.toString()));
    forgetConnection(connection, out);
}

void QueryServer::settleTables(const std::shared_ptr<TableOpening> &opening, bool urgent, const QString &sender,
                               std::function<bool()> wanted, std::function<void(ServerActions &)> settled,
                               ServerActions &out)
{
    // Each unsettled table gets its own derivation, and a shared counter runs the final callback
    // once, after the last report.
    std::vector<int> unsettled;
    for (int i = 0; i < opening->tableCount(); ++i) {
        if (!opening->isSettled(i))
            unsettled.push_back(i);
    }
    // Everything settled already, so the callback runs within this call.
    if (unsettled.empty()) {
        settled(out);
        return;
    }
    // With two unsettled tables the counter starts at 2. The first report brings it to 1; the
    // second brings it to 0 and runs settled.
    auto remaining = std::make_shared<int>(int(unsettled.size()));
    auto whenAllSettled = std::make_shared<std::function<void(ServerActions &)>>(std::move(settled));
    for (const int i : unsettled) {
        auto work = std::make_shared<ServerWork>(ServerWork{ServerWork::Kind::KeyDerivation, [opening, i] {
                                                                opening->settle(i);
                                                            }});
        // Every derivation shares one wanted test, so one departure drops all of them.
        schedule(Work{std::move(work), wanted,
                      [remaining, whenAllSettled](ServerActions &done) {
                          if (--*remaining == 0)
                              (*whenAllSettled)(done);
                      }},
                 urgent, sender, out);
    }
}

QueryServer::WorkQueue &QueryServer::queueOf(ServerWork::Kind kind)
{
    return kind == ServerWork::Kind::KeyDerivation ? m_derivations : m_computations;
}

void QueryServer::schedule(Work work, bool urgent, const QString &sender, ServerActions &out)
{
    WorkQueue &queue = queueOf(work.work->kind);
    // Urgent work goes to a plain FIFO handed out ahead of every sender's.
    if (urgent)
        queue.urgent.push_back(std::move(work));
    else
        queue.waiting.push(sender, std::move(work));
    // Handed out immediately, so work starts from this same action list when a slot is free.
    handOut(queue, out);
}

void QueryServer::dropUnwantedWork()
{
    // Work without a wanted test is always kept.
    const auto unwanted = [](const Work &work) { return work.wanted && !work.wanted(); };
    for (WorkQueue *queue : {&m_derivations, &m_computations}) {
        std::erase_if(queue->urgent, unwanted);
        queue->waiting.eraseIf(unwanted);
    }
}

void QueryServer::handOut(WorkQueue &queue, ServerActions &out)
{
    // Runs while slots remain and work is queued, urgent work always first.
    while (queue.out < queue.limit && !(queue.urgent.empty() && queue.waiting.empty())) {
        Work work;
        if (!queue.urgent.empty()) {
            work = std::move(queue.urgent.front());
            queue.urgent.pop_front();
        } else {
            work = std::move(*queue.waiting.pop());
        }
        // Unwanted work is discarded without taking a slot or a ticket.
        if (work.wanted && !work.wanted())
            continue;
        // Tickets share a counter with queries, so no two outstanding tickets are equal.
        const quint64 ticket = ++m_lastTicket;
        ++queue.out;
        out.push_back(ServerAction::run(work.work, ticket));
        m_workOut.emplace(ticket, std::move(work));
    }
}

ServerActions QueryServer::workDone(quint64 ticket)
{
    const auto found = m_workOut.find(ticket);
    // An unknown ticket yields nothing.
    if (found == m_workOut.end())
        return {};
    Work work = std::move(found->second);
    m_workOut.erase(found);
    WorkQueue &queue = queueOf(work.work->kind);
    // The slot frees before the callback, so work the callback schedules can take it at once;
    // handOut then fills whatever remains.
    --queue.out;
    ServerActions out;
    if (work.done)
        work.done(out);
    handOut(queue, out);
    return out;
}
