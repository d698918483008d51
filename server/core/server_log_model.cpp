/*
 * Keeps at most `capacity` log lines, each a time in milliseconds and a phrase, and builds a
 * line's text only when a view asks for it. Appending first trims the incoming batch, then removes
 * the oldest rows, then inserts all new rows in one insertion. shared() lets repeated phrases
 * share one string through a small ring of recent phrases.
 */
#include "server/core/server_log_model.h"

#include "server/core/server_log.h"

#include <algorithm>

ServerLogModel::ServerLogModel(int capacity, QObject *parent)
    : QAbstractListModel(parent)
    , m_capacity(std::max(1, capacity))
{
}

int ServerLogModel::append(const QDateTime &at, const QString &phrase)
{
    return append(std::vector<Entry>{{at.toMSecsSinceEpoch(), phrase}});
}

int ServerLogModel::append(std::vector<Entry> entries)
{
    // Lines that would be dropped at once never go in.
    if (int(entries.size()) > m_capacity)
        entries.erase(entries.begin(), entries.end() - m_capacity);
    if (entries.empty())
        return 0;
    // For example, capacity 5000 with 4999 lines held and 3 new ones gives 2 lines dropped from
    // the front.
    const int dropped = std::max(0, int(m_lines.size() + entries.size()) - m_capacity);
    if (dropped > 0) {
        beginRemoveRows({}, 0, dropped - 1);
        m_lines.erase(m_lines.begin(), m_lines.begin() + dropped);
        endRemoveRows();
    }
    const int first = int(m_lines.size());
    beginInsertRows({}, first, first + int(entries.size()) - 1);
    for (Entry &entry : entries)
        m_lines.push_back({entry.msecsSinceEpoch, shared(entry.phrase)});
    endInsertRows();
    return dropped;
}

QString ServerLogModel::shared(const QString &phrase)
{
    for (const QString &recent : m_recentPhrases) {
        if (recent == phrase)
            return recent;
    }
    m_recentPhrases[m_nextRecent] = phrase;
    // The ring overwrites its oldest remembered phrase, so a phrase unseen for 8 distinct phrases
    // gets stored again.
    m_nextRecent = (m_nextRecent + 1) % m_recentPhrases.size();
    return phrase;
}

QString ServerLogModel::line(int row) const
{
    const Entry &line = m_lines[std::size_t(row)];
    return server_log::line(QDateTime::fromMSecsSinceEpoch(line.msecsSinceEpoch), line.phrase);
}

int ServerLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant ServerLogModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return line(index.row());
}
