#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>

#include <array>
#include <deque>
#include <vector>

// The lines of the server's log list, oldest first: each the date and time of an event followed
// by its phrase (server_log::line). Anyone who can connect adds two lines, so only the newest
// `capacity` are kept: appending to a full log drops the oldest line first.
//
// A line keeps its time as a number and its phrase shared with the lines before it that have the
// same one (a flood of connections repeats two phrases), 32 bytes a line; the text is made when a
// view asks for it.
//
// Thread rules: the host's (UI) thread only, like the view over it.
class ServerLogModel : public QAbstractListModel {
    Q_OBJECT

public:
    // About 160 KiB when full.
    static constexpr int DefaultCapacity = 5000;

    explicit ServerLogModel(int capacity = DefaultCapacity, QObject *parent = nullptr);

    struct Entry {
        qint64 msecsSinceEpoch;
        QString phrase;
    };

    // Adds a line at the end; returns how many lines were dropped from the front for it (0 or 1).
    int append(const QDateTime &at, const QString &phrase);
    // Adds the lines at the end in one insertion (a view lays its rows out once for all of
    // them); returns how many lines were dropped from the front for them.
    int append(std::vector<Entry> entries);

    int capacity() const { return m_capacity; }
    // The text of a line, as a view shows it.
    QString line(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    // `phrase`, or an equal one held already, so that both share their characters.
    QString shared(const QString &phrase);

    int m_capacity;
    std::deque<Entry> m_lines;
    std::array<QString, 8> m_recentPhrases; // the distinct phrases of the latest lines
    std::size_t m_nextRecent = 0;
};
