/*
 * Splits one request's text into items at the wire separator and reads the command from its first
 * item.
 */
#include "server/core/query_request.h"

#include "server/core/wire_text.h"

QueryRequest QueryRequest::fromText(QStringView text)
{
    QueryRequest request;
    // Empty text gives no items rather than one empty item, so command() finds nothing.
    if (text.isEmpty())
        return request;
    for (const QStringView item : text.split(wire::Separator))
        request.items.append(item.toString());
    return request;
}

std::optional<QueryCommand> QueryRequest::command() const
{
    if (items.isEmpty())
        return std::nullopt;
    return queryCommandFromWord(items.front());
}
