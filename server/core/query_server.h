#pragma once

#include "common/store/paths.h"
#include "server/core/fair_queue.h"
#include "server/core/query_command.h"
#include "server/core/query_request.h"
#include "server/core/reply_rows.h"
#include "server/core/request_buffer.h"
#include "server/core/server_action.h"

#include <QByteArrayView>

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

class RequestTables;
class TableOpening;
struct OpenFailure;
class VerifiedPasswords;

// The query protocol as a state machine without sockets. The host reports connection events,
// written messages, due wakes and finished work; every call returns the actions to carry out,
// in order.
//
// One query (any command but the login) runs at a time over all connections: while it runs the
// server is busy and refuses further queries with "程序正忙丨". A query's reply is "清空丨", a
// wait, "开始下载丨", one row per result, "下载完成丨", each message at least `spacingMs` after the
// one before was written to the socket, with one more wait before "下载完成丨" for the counterparty
// lists and the rankings. The rows are computed on a worker during the wait after "清空丨";
// "开始下载丨" goes out when both the wait and the computation are over. The query holds its two
// read tables, read-only, until the reply ends or its client leaves.
//
// Passwords. Table opens and password checks (each an Argon2id key derivation) and computations
// are handed to the host as Run actions, so a login is answered as soon as its own two tables
// have been checked, whatever a query is computing meanwhile. A password that a derivation has
// shown right since the server started is known again without one (VerifiedPasswords): a login
// with it is answered at once, and a query with it goes straight to its tables. A query's
// password is checked on 进货详细 before the query makes the server busy, so that wrong passwords
// never hold the busy flag; once busy, its opens go before everything else.
//
// Waiting places. A request whose password needs a derivation before it is known (a login, or
// a query before it is busy) takes a place while it waits: at most MaxWaitingChecks in all and
// MaxWaitingChecksPerSender for one sender (a client address, as the host names it). One beyond
// them is answered "程序正忙丨" at once, so that a burst of wrong passwords cannot make every later
// request wait behind all of its derivations. The waiting derivations are handed out by turns
// between senders. A request holds its place until its answer goes out, or until its client
// leaves and the last of its derivations already out has returned.
//
// Connections. At most maxConnections() are held. When one more enters, the one idle longest
// (no request waiting or running, least recent data) is dropped, or the new one when none is
// idle. A connection whose request grows past RequestBuffer::MaxRequestBytes is dropped.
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
    // The last request let in waits for at most its own derivations and those of the places
    // ahead of it, two each, and of a query's four opens: about 0.3 s at 50 ms a derivation.
    static constexpr int MaxWaitingChecks = 6;
    static constexpr int MaxWaitingChecksPerSender = 3;
    static constexpr int DefaultMaxConnections = 4096;

    QueryServer(Paths paths, int spacingMs, RowComputation computation = computeReplyRows);
    ~QueryServer();
    QueryServer(const QueryServer &) = delete;
    QueryServer &operator=(const QueryServer &) = delete;

    // At least 1. Lowering it drops no connection held; the next ones to enter make room.
    void setMaxConnections(int count);
    int maxConnections() const { return m_maxConnections; }
    int connectionCount() const { return int(m_connections.size()); }

    // `sender` names where the client connects from, for sharing the waiting places.
    ServerActions clientEntered(ConnectionId connection, const QString &sender = {});
    // Data from a connection that has not entered, or that the server has closed, is dropped.
    ServerActions dataArrived(ConnectionId connection, QByteArrayView bytes);
    // The client closed the connection. Ends the running reply when it was this client's.
    // Connections the server closed itself (after a login) are already forgotten.
    ServerActions clientLeft(ConnectionId connection);
    // The host is short of handles: drops the connection idle longest, if any is idle.
    ServerActions closeIdlest();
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
    // Requests let in whose waiting places are still held.
    int waitingChecks() const { return m_places->total; }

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
        QString accountName;
        quint64 ticket = 0; // of its written messages and wakes; names the query to its work
        std::shared_ptr<const RequestTables> tables;
        std::optional<ReplySteps> steps; // from "开始下载丨" on, once computed
        ReplyWait waitingFor = ReplyWait::Tables;
        int waitAfterMs = 0; // the wait after the message being written
    };

    struct Connection {
        QString sender;
        RequestBuffer buffer;
        std::list<ConnectionId>::iterator activity; // its place in m_activity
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
        FairQueue<Work> waiting;
    };

    // The waiting places held, in all, by sender and by connection.
    struct PlaceCounts {
        int total = 0;
        std::unordered_map<QString, int> bySender;
        std::unordered_map<ConnectionId, int> byConnection;
    };
    // One request's place; given back when the last copy goes.
    class WaitingPlace {
    public:
        WaitingPlace(std::shared_ptr<PlaceCounts> counts, QString sender, ConnectionId connection);
        ~WaitingPlace();
        WaitingPlace(const WaitingPlace &) = delete;
        WaitingPlace &operator=(const WaitingPlace &) = delete;

    private:
        std::shared_ptr<PlaceCounts> m_counts;
        QString m_sender;
        ConnectionId m_connection;
    };

    ServerActions handleRequest(ConnectionId connection, const QueryRequest &request);
    ServerActions login(ConnectionId connection, const QueryRequest &request);
    void loginChecked(ConnectionId connection, const QString &accountName, TableOpening &opening, ServerActions &out);
    ServerActions startQuery(ConnectionId connection, QueryCommand command, const QueryRequest &request);
    // The query's password is right for 进货详细: it makes the server busy and opens the rest.
    void beginQuery(ConnectionId connection, QueryCommand command, const QString &accountName,
                    const std::shared_ptr<TableOpening> &opening, ServerActions &out);
    void queryTablesOpened(TableOpening &opening, ServerActions &out);
    // "操作失败丨", and a log line when the password is not the cause.
    void queryFailed(ConnectionId connection, const QString &accountName, const OpenFailure &failure, ServerActions &out);
    void rowsComputed(ReplySteps steps, ServerActions &out);
    void sendNextStep(ServerActions &out);
    void sendSpaced(QByteArray message, int waitAfterMs, ServerActions &out);
    bool isRunning(quint64 ticket) const { return m_running && m_running->ticket == ticket; }
    void endQuery(ServerActions &out);
    void forgetConnection(ConnectionId connection, ServerActions &out);
    // Closes `connection` at once, logs `phrase` and forgets the connection.
    void dropConnection(ConnectionId connection, QStringView phrase, ServerActions &out);
    // Makes room for one more connection than the bound allows, which `entered` has just taken.
    void makeRoom(ConnectionId entered, ServerActions &out);
    // The connection idle longest other than `except`.
    std::optional<ConnectionId> idlest(std::optional<ConnectionId> except) const;
    bool isIdle(ConnectionId connection) const;

    // Whether `connection`'s sender may take one more waiting place.
    bool placeFree(ConnectionId connection) const;
    std::shared_ptr<WaitingPlace> takePlace(ConnectionId connection);

    // Settles every unsettled table of `opening` on workers; `settled` runs once all have
    // returned, unless `wanted` said no to one of them first. Urgent work goes before the
    // waiting work, which goes by turns of senders.
    void settleTables(const std::shared_ptr<TableOpening> &opening, bool urgent, const QString &sender,
                      std::function<bool()> wanted, std::function<void(ServerActions &)> settled, ServerActions &out);
    void schedule(Work work, bool urgent, const QString &sender, ServerActions &out);
    // Drops the waiting work that is no longer wanted, and with it the places of the requests it
    // belonged to.
    void dropUnwantedWork();
    void handOut(WorkQueue &queue, ServerActions &out);
    WorkQueue &queueOf(ServerWork::Kind kind);

    Paths m_paths;
    int m_spacingMs;
    RowComputation m_computation;
    int m_maxConnections = DefaultMaxConnections;
    std::unordered_map<ConnectionId, Connection> m_connections;
    std::list<ConnectionId> m_activity; // least recently active first
    std::optional<RunningQuery> m_running;
    quint64 m_lastTicket = 0;
    std::shared_ptr<VerifiedPasswords> m_verified;
    WorkQueue m_derivations{MaxKeyDerivations, 0, {}, {}};
    WorkQueue m_computations{MaxComputations, 0, {}, {}};
    std::unordered_map<quint64, Work> m_workOut; // by the ticket of its Run action
    // Shared with the places, which may outlive the queues above while this object is destroyed.
    std::shared_ptr<PlaceCounts> m_places = std::make_shared<PlaceCounts>();
};
