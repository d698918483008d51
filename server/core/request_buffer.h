#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Gathers the bytes a connection receives into requests. A request is what one read brings,
// unless the read ends inside a two-byte GBK character: then the bytes wait for the rest of the
// character, which the next read brings. The text is decoded as a whole before it is split at
// "丨", so a trail byte equal to D8 never splits an item.
class RequestBuffer {
public:
    // The longest request taken. The longest the protocol knows is a command word (16 bytes),
    // two separators (4), an account folder name (a file name: at most 255 bytes) and a password
    // typed into the ledger; a request that grows past this is no client's, and its connection
    // is closed rather than its bytes kept.
    static constexpr qsizetype MaxRequestBytes = 1024;

    struct Taken {
        enum class Kind {
            Waiting, // the bytes end inside a character: more are to come
            Request, // `text` is a whole request
            TooLong, // past MaxRequestBytes; the bytes are dropped
        };
        Kind kind = Kind::Waiting;
        QString text;
    };

    Taken append(QByteArrayView bytes);

    bool isEmpty() const { return m_pending.isEmpty(); }

private:
    QByteArray m_pending; // freed whenever it empties, so an idle connection holds no buffer
};

// Whether `bytes` ends with the lead byte of a two-byte GBK character whose trail byte is missing.
bool endsInsideGbkCharacter(QByteArrayView bytes);
