#pragma once

#include "common/store/paths.h"
#include "server/core/query_command.h"
#include "server/core/query_request.h"
#include "server/core/reply_rows.h"
#include "server/core/request_buffer.h"
#include "server/core/server_action.h"

#include <QByteArrayView>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class RequestTables;
class TableOpening;

// The query protocol as a state machine without sockets. The host reports connection events,
// written messages, due wakes and finished work; every call returns the actions to carry out,
// in order.
//
// One query (any command but the login) runs at a time over all connections: while it runs the
// server is busy and refuses further queries with "程序正忙丨". A query's reply is "清空丨", a
// wait, "开始下载丨", one row per result, "下载完成丨", each message at least `spacingMs` after the
// one before was written to the socket, with one more wait before "下载完成丨" for the counterparty
// lists and the rankings. The rows are computed on a worker during the wait after "清空丨";
// "开始下载丨" goes out when both the wait and the computation are over. The query holds its four
// tables, read-only, until the reply ends or its client leaves.
//
// Table opens (each an Argon2id key derivation) and computations are handed to the host as Run
// actions, so a login is answered as soon as its own two tables have opened, whatever a query is
// computing meanwhile. At most MaxKeyDerivations opens and one computation are out at a time;
// the rest wait here, a query's opens before logins', and work whose client has gone is dropped
// before it starts.
//
// At most MaxWaitingLogins logins have table opens waiting or out at a time; a login beyond them
// is answered "程序正忙丨" at once, so that a burst of wrong logins cannot make every later login
// wait behind all of its derivations. A login holds its place until its answer goes out, or
// until its client leaves and the last of its opens already out has returned.
//
// Thread rules: one thread (the host's) makes every call; Run work touches none of this object.
class QueryServer {
public:
    // The rows that answer `command` from the request's open 进货详细 and 销售详细; runs on a
    // worker, side by side with the host's thread.
    using RowComputation = std::function<std::vector<ReplyRow>(QueryCommand command, const RecordTable &purchaseDetail,
                                                               const RecordTable &salesDetail)>;

    // Each derivation holds 32 MiB while it runs.
    static constexpr int MaxKeyDerivations = 3;
    static constexpr int MaxComputations = 1;
    // The last login let in waits for at most two rounds of derivations, or four when a query's
    // four opens go first: about 0.1 s (0.2 s) at 50 ms a derivation, and under 1.5 s still when
    // a loaded machine makes a round take 0.7 s.
    static constexpr int MaxWaitingLogins = 3;

    QueryServer(Paths paths, int spacingMs, RowComputation computation = computeReplyRows);
    ~QueryServer();
    QueryServer(const QueryServer &) = delete;
    QueryServer &operator=(const QueryServer &) = delete;

    ServerActions clientEntered(ConnectionId connection);
    // Data from a connection that has not entered, or that the server has closed, is dropped.
    ServerActions dataArrived(ConnectionId connection, QByteArrayView bytes);
    // The client closed the connection. Ends the running reply when it was this client's.
    // Connections the server closed itself (after a login) are already forgotten.
    ServerActions clientLeft(ConnectionId connection);
    // The message sent with this ticket has been written to the socket whole.
    ServerActions messageWritten(quint64 ticket);
    // A Wake action's time has come; a ticket of a reply that has ended is ignored.
    ServerActions wake(quint64 ticket);
    // A Run action's work has returned on its worker.
    ServerActions workDone(quint64 ticket);

    bool isBusy() const { return m_running.has_value(); }
    // Whether a running query holds open tables.
    bool holdsTables() const;
    int spacingMs() const { return m_spacingMs; }
    // Work handed out to the host and not yet reported done.
    int workOut(ServerWork::Kind kind) const;
    // Logins let in whose places are still held (see MaxWaitingLogins).
    int waitingLogins() const { return *m_waitingLogins; }

private:
    struct ReplyStep {
        QByteArray message;
        int waitAfterMs = 0;
    };
    using ReplySteps = std::deque<ReplyStep>;

    // What the running reply waits for before its next message.
    enum class ReplyWait {
        Tables,  // its tables are being opened
        Written, // the message just sent to reach the socket
        Wake,    // the wait after it
        Rows,    // the computation (the wait after "清空丨" is over)
    };

    struct RunningQuery {
        ConnectionId connection = 0;
        QueryCommand command = QueryCommand::SalesParties;
        quint64 ticket = 0; // of its written messages and wakes; names the query to its work
        std::shared_ptr<const RequestTables> tables;
        std::optional<ReplySteps> steps; // from "开始下载丨" on, once computed
        ReplyWait waitingFor = ReplyWait::Tables;
        int waitAfterMs = 0; // the wait after the message being written
    };

    struct Work {
        std::shared_ptr<ServerWork> work;
        std::function<bool()> wanted;               // checked before it is handed out
        std::function<void(ServerActions &)> done;  // after it has run
    };
    struct WorkQueue {
        int limit = 1;
        int out = 0;
        std::deque<Work> urgent;
        std::deque<Work> waiting;
    };

    // A login's place among the MaxWaitingLogins; given back when the last copy goes.
    class LoginPlace {
    public:
        explicit LoginPlace(std::shared_ptr<int> count) : m_count(std::move(count)) { ++*m_count; }
        ~LoginPlace() { --*m_count; }
        LoginPlace(const LoginPlace &) = delete;
        LoginPlace &operator=(const LoginPlace &) = delete;

    private:
        std::shared_ptr<int> m_count;
    };

    ServerActions handleRequest(ConnectionId connection, const QueryRequest &request);
    ServerActions login(ConnectionId connection, const QueryRequest &request);
    void loginTablesOpened(ConnectionId connection, const QString &accountName, TableOpening &opening,
                           ServerActions &out);
    ServerActions startQuery(ConnectionId connection, QueryCommand command, const QueryRequest &request);
    void queryTablesOpened(TableOpening &opening, ServerActions &out);
    void rowsComputed(ReplySteps steps, ServerActions &out);
    void sendNextStep(ServerActions &out);
    void sendSpaced(QByteArray message, int waitAfterMs, ServerActions &out);
    bool isRunning(quint64 ticket) const { return m_running && m_running->ticket == ticket; }
    void endQuery(ServerActions &out);
    void forgetConnection(ConnectionId connection, ServerActions &out);

    // Opens every table of `opening` on workers; `opened` runs once all have returned, unless
    // `wanted` said no to one of them first.
    void openTables(const std::shared_ptr<TableOpening> &opening, bool urgent, std::function<bool()> wanted,
                    std::function<void(ServerActions &)> opened, ServerActions &out);
    void schedule(Work work, bool urgent, ServerActions &out);
    // Drops the waiting work that is no longer wanted, and with it the places of the logins it
    // belonged to.
    void dropUnwantedWork();
    void handOut(WorkQueue &queue, ServerActions &out);
    WorkQueue &queueOf(ServerWork::Kind kind);

    Paths m_paths;
    int m_spacingMs;
    RowComputation m_computation;
    std::unordered_map<ConnectionId, RequestBuffer> m_connections;
    std::optional<RunningQuery> m_running;
    quint64 m_lastTicket = 0;
    WorkQueue m_derivations{MaxKeyDerivations, 0, {}, {}};
    WorkQueue m_computations{MaxComputations, 0, {}, {}};
    std::unordered_map<quint64, Work> m_workOut; // by the ticket of its Run action
    // Shared with the places, which may outlive the queues above while this object is destroyed.
    std::shared_ptr<int> m_waitingLogins = std::make_shared<int>(0);
};
