#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Gathers the bytes a connection receives into requests. A request is what one read brings,
// unless the read ends inside a two-byte GBK character: then the bytes wait for the rest of the
// character, which the next read brings. The text is decoded as a whole before it is split at
// "丨", so a trail byte equal to D8 never splits an item.
class RequestBuffer {
public:
    // A connection that keeps ending its reads mid-character is cut off at this many bytes: the
    // request is taken as it stands (and matches no command word).
    static constexpr qsizetype MaxRequestBytes = 64 * 1024;

    // The request text when `bytes` completes one.
    std::optional<QString> append(QByteArrayView bytes);

    bool isEmpty() const { return m_pending.isEmpty(); }

private:
    QByteArray m_pending;
};

// Whether `bytes` ends with the lead byte of a two-byte GBK character whose trail byte is missing.
bool endsInsideGbkCharacter(QByteArrayView bytes);
