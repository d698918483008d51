#pragma once

#include "common/engine/record_table.h"
#include "common/engine/table_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <vector>

// What the 84 reserved header bytes (0x1C..0x6F) say about a table's password protection, and
// the key material that follows from a password. The layout is in docs/formats/edb.md.
namespace edb {
constexpr quint32 SchemeClear = 0;
constexpr quint32 SchemeArgon2idXChaCha20 = 1;

constexpr quint32 SaltSize = 16;
constexpr quint32 VerifierSize = 32;
constexpr quint32 NonceBaseSize = 24;
constexpr quint32 KeySize = 32;

// Bounds on the stored KDF cost. A header asking for more is taken as damaged, so a corrupt or
// hostile file cannot make an open take minutes or gigabytes; setPassword() clamps into them.
constexpr quint32 MaxOpsLimit = 16;
constexpr quint32 MaxMemLimitKiB = 1024 * 1024;
} // namespace edb

struct TableProtection {
    quint32 scheme = edb::SchemeClear;
    KdfCost cost;
    std::array<uchar, edb::SaltSize> salt{};
    std::array<uchar, edb::VerifierSize> verifier{};
    std::array<uchar, edb::NonceBaseSize> nonceBase{};

    bool isProtected() const { return scheme != edb::SchemeClear; }

    // Reads the reserved bytes (exactly edb::ReservedSize of them). Damaged for an unknown
    // scheme or a cost outside the bounds above; the bytes of a clear table are not looked at.
    static TableError parse(QByteArrayView reserved, TableProtection &out);
    // The reserved bytes; all zero for a clear table.
    QByteArray serialize() const;
};

// Calls sodium_init() once per process; false when libsodium cannot work (no entropy source).
bool sodiumReady();

// `cost` moved into the bounds the engine accepts.
KdfCost clampedCost(KdfCost cost);

// A record key and its verifier, derived from a password. The memory is wiped on destruction.
struct PasswordKeys {
    std::array<uchar, edb::KeySize> recordKey{};
    std::array<uchar, edb::VerifierSize> verifier{};

    PasswordKeys() = default;
    PasswordKeys(const PasswordKeys &) = delete;
    PasswordKeys &operator=(const PasswordKeys &) = delete;
    ~PasswordKeys();

    // Argon2id over the UTF-8 password and the salt gives a master key; the record key and the
    // verifier are derived from it under distinct contexts. False when Argon2id fails (it could
    // not get its memory).
    bool derive(QStringView password, const std::array<uchar, edb::SaltSize> &salt, KdfCost cost);

    // Constant-time comparison with a stored verifier.
    bool matches(const std::array<uchar, edb::VerifierSize> &stored) const;
};

// A run of 64-byte keystream blocks of a record body: blocks first .. first + count - 1.
struct KeystreamRun {
    quint32 first = 0;
    quint32 count = 0;
};

// XChaCha20 over the bytes of a record after its 4-byte prefix. Inactive (a no-op) for clear
// tables. The nonce of record slot `index` (0-based) written with counter `counter` is the nonce
// base with the index (u64 LE) xored into bytes 0..7 and the counter (u32 LE) into bytes 8..11,
// so every (slot, counter) pair of one nonce base gets its own keystream.
class RecordCipher {
public:
    RecordCipher() = default;
    RecordCipher(const std::array<uchar, edb::KeySize> &key,
                 const std::array<uchar, edb::NonceBaseSize> &nonceBase);
    RecordCipher(const RecordCipher &other) = default;
    RecordCipher &operator=(const RecordCipher &other) = default;
    ~RecordCipher();

    bool isActive() const { return m_active; }
    const std::array<uchar, edb::NonceBaseSize> &nonceBase() const { return m_nonceBase; }

    // The same cipher with another nonce base (for a rewritten file).
    RecordCipher withNonceBase(const std::array<uchar, edb::NonceBaseSize> &nonceBase) const;

    // Encrypts or decrypts (the same operation) `length` bytes of a record body in place.
    void apply(uchar *body, size_t length, quint64 index, quint32 counter) const
    {
        applyRange(body, length, 0, index, counter);
    }

    // The same for a part of a body that begins at its 64-byte keystream block `firstBlock`, so
    // one field can be read without decrypting the whole record.
    void applyRange(uchar *bytes, size_t length, quint64 firstBlock, quint64 index,
                    quint32 counter) const;

    // The same for the blocks of `runs` (ascending, apart) of a body of `bodyLength` bytes; the
    // bytes outside them are left as they are. The record's subkey is made once for all runs.
    void applyRuns(uchar *body, size_t bodyLength, const std::vector<KeystreamRun> &runs, quint64 index,
                   quint32 counter) const;

private:
    // The XChaCha20 nonce of record slot `index` written with `counter`.
    std::array<uchar, edb::NonceBaseSize> nonceOf(quint64 index, quint32 counter) const;

    bool m_active = false;
    std::array<uchar, edb::KeySize> m_key{};
    std::array<uchar, edb::NonceBaseSize> m_nonceBase{};
};
