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
    int dropped = 0;
    if (int(m_lines.size()) >= m_capacity) {
        beginRemoveRows({}, 0, 0);
        m_lines.pop_front();
        endRemoveRows();
        dropped = 1;
    }
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.push_back({at.toMSecsSinceEpoch(), shared(phrase)});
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
    m_nextRecent = (m_nextRecent + 1) % m_recentPhrases.size();
    return phrase;
}

QString ServerLogModel::line(int row) const
{
    const Line &line = m_lines[std::size_t(row)];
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
