#pragma once

#include "server/core/query_command.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One request: the text of one read (see RequestBuffer) split at "丨". Item 1 is the command
// word, item 2 the account name, item 3 the password (empty when missing); later items are
// ignored.
struct QueryRequest {
    QStringList items;

    static QueryRequest fromText(QStringView text);

    // Nothing when the first item is no command word (an empty request included).
    std::optional<QueryCommand> command() const;
    // A request names an account when it has at least 2 items.
    bool namesAccount() const { return items.size() >= 2; }
    QString accountName() const { return items.value(1); }
    QString password() const { return items.value(2); }
};
