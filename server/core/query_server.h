#pragma once

#include "common/store/account.h"
#include "common/store/paths.h"
#include "server/core/query_command.h"
#include "server/core/query_request.h"
#include "server/core/request_buffer.h"
#include "server/core/server_action.h"

#include <QByteArrayView>

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

// The query protocol as a state machine without sockets. The host reports connection events
// and due wakes; every call returns the actions to carry out, in order.
//
// One query (any command but the login) runs at a time over all connections: while it runs the
// server is busy and refuses further queries with "程序正忙丨"; logins are answered at once. A
// query's reply is "清空丨", a wait, "开始下载丨", one row per result, "下载完成丨", each message
// `spacingMs` after the one before, with one more wait before "下载完成丨" for the counterparty
// lists and the rankings. All rows are computed before "开始下载丨". The query holds its four
// tables, read-only, until the reply ends or its client leaves.
//
// Thread rules: one thread (the host's) makes every call.
class QueryServer {
public:
    QueryServer(Paths paths, int spacingMs);
    ~QueryServer();
    QueryServer(const QueryServer &) = delete;
    QueryServer &operator=(const QueryServer &) = delete;

    ServerActions clientEntered(ConnectionId connection);
    // Data from a connection that has not entered, or that the server has closed, is dropped.
    ServerActions dataArrived(ConnectionId connection, QByteArrayView bytes);
    // The client closed the connection. Ends the running reply when it was this client's.
    // Connections the server closed itself (after a login) are already forgotten.
    ServerActions clientLeft(ConnectionId connection);
    // A Wake action's time has come; a ticket of a reply that has ended is ignored.
    ServerActions wake(quint64 ticket);

    bool isBusy() const { return m_running.has_value(); }
    // Whether a running query holds open tables.
    bool holdsTables() const;
    int spacingMs() const { return m_spacingMs; }

private:
    struct ReplyStep {
        QByteArray message;
        int waitAfterMs = 0;
    };
    struct RunningQuery {
        ConnectionId connection = 0;
        QueryCommand command = QueryCommand::SalesParties;
        std::unique_ptr<Account> account;
        bool rowsComputed = false;
        std::deque<ReplyStep> steps;
    };

    ServerActions handleRequest(ConnectionId connection, const QueryRequest &request);
    ServerActions login(ConnectionId connection, const QueryRequest &request);
    ServerActions startQuery(ConnectionId connection, QueryCommand command, const QueryRequest &request);
    void computeSteps(RunningQuery &query) const;
    void endQuery(ServerActions &out);
    void forgetConnection(ConnectionId connection, ServerActions &out);

    Paths m_paths;
    int m_spacingMs;
    std::unordered_map<ConnectionId, RequestBuffer> m_connections;
    std::optional<RunningQuery> m_running;
    quint64 m_ticket = 0;
};
