/*
 * Handles password protection of a table: the reserved header bytes, key derivation and the record
 * keystream. parse() reads the scheme, Argon2id cost, salt, verifier and nonce base from the
 * reserved bytes, and serialize() writes them back. PasswordKeys::derive() runs Argon2id over the
 * password and salt to a master key, then splits it with the libsodium KDF into a record key and a
 * verifier that matches() compares in constant time. RecordCipher xors record bytes with an
 * XChaCha20 keystream whose nonce is the stored base mixed with the record's index and counter, so
 * each record and counter value gets its own keystream.
 */
#include "common/engine/table_protection.h"

#include <QtEndian>

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace {

// Offsets inside the reserved bytes (add edb::ReservedOffset for the file offset).
constexpr quint32 SchemeAt = 0;
// After the 4-byte scheme come two little-endian u32 values: Argon2id passes at 4 and memory in
// KiB at 8.
constexpr quint32 OpsLimitAt = 4;
constexpr quint32 MemLimitAt = 8;
constexpr quint32 SaltAt = 12;
constexpr quint32 VerifierAt = SaltAt + edb::SaltSize;
constexpr quint32 NonceBaseAt = VerifierAt + edb::VerifierSize;
// The fields fill the reserved bytes exactly, so a change to any size breaks the build instead of
// the file format.
static_assert(NonceBaseAt + edb::NonceBaseSize == edb::ReservedSize);

constexpr char RecordKeyContext[crypto_kdf_CONTEXTBYTES] = {'e', 'd', 'b', 'r', 'e', 'c', 'k', '1'};
constexpr char VerifierContext[crypto_kdf_CONTEXTBYTES] = {'e', 'd', 'b', 'v', 'e', 'r', 'i', '1'};
static_assert(crypto_kdf_KEYBYTES == edb::KeySize);
static_assert(crypto_stream_xchacha20_KEYBYTES == edb::KeySize);
static_assert(crypto_stream_xchacha20_NONCEBYTES == edb::NonceBaseSize);

constexpr quint32 MinOpsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
// libsodium gives the minimum in bytes; dividing by 1024 matches the KiB unit the header stores.
constexpr quint32 MinMemLimitKiB = crypto_pwhash_argon2id_MEMLIMIT_MIN / 1024;

bool costInBounds(KdfCost cost)
{
    // parse() treats a stored cost outside these bounds as damage, so a corrupt header cannot
    // request a derivation beyond the edb maxima.
    return cost.opsLimit >= MinOpsLimit && cost.opsLimit <= edb::MaxOpsLimit
        && cost.memLimitKiB >= MinMemLimitKiB && cost.memLimitKiB <= edb::MaxMemLimitKiB;
}

} // namespace

KdfCost KdfCost::standard()
{
    // Argon2id here runs one lane, so the core count does not change it: 2 passes over 32 MiB
    // measured about 50 ms per derivation on the development machines (see bench/engine).
    return {2, 32 * 1024};
}

KdfCost KdfCost::minimal()
{
    return {MinOpsLimit, MinMemLimitKiB};
}

TableError TableProtection::parse(QByteArrayView reserved, TableProtection &out)
{
    if (reserved.size() != qsizetype(edb::ReservedSize))
        return TableError::Damaged;
    const auto *p = reinterpret_cast<const uchar *>(reserved.data());
    TableProtection parsed;
    parsed.scheme = qFromLittleEndian<quint32>(p + SchemeAt);
    // A clear table needs only the scheme. The rest of the reserved bytes are not read, and the
    // other fields keep their defaults.
    if (parsed.scheme == edb::SchemeClear) {
        out = parsed;
        return TableError::None;
    }
    if (parsed.scheme != edb::SchemeArgon2idXChaCha20)
        return TableError::Damaged;
    parsed.cost.opsLimit = qFromLittleEndian<quint32>(p + OpsLimitAt);
    parsed.cost.memLimitKiB = qFromLittleEndian<quint32>(p + MemLimitAt);
    if (!costInBounds(parsed.cost))
        return TableError::Damaged;
    std::memcpy(parsed.salt.data(), p + SaltAt, edb::SaltSize);
    std::memcpy(parsed.verifier.data(), p + VerifierAt, edb::VerifierSize);
    std::memcpy(parsed.nonceBase.data(), p + NonceBaseAt, edb::NonceBaseSize);
    out = parsed;
    return TableError::None;
}

QByteArray TableProtection::serialize() const
{
    QByteArray bytes(edb::ReservedSize, '\0');
    // Whenever isProtected() is false, the result is all zeros, whatever the other fields hold.
    if (!isProtected())
        return bytes;
    auto *p = reinterpret_cast<uchar *>(bytes.data());
    qToLittleEndian<quint32>(scheme, p + SchemeAt);
    qToLittleEndian<quint32>(cost.opsLimit, p + OpsLimitAt);
    qToLittleEndian<quint32>(cost.memLimitKiB, p + MemLimitAt);
    std::memcpy(p + SaltAt, salt.data(), edb::SaltSize);
    std::memcpy(p + VerifierAt, verifier.data(), edb::VerifierSize);
    std::memcpy(p + NonceBaseAt, nonceBase.data(), edb::NonceBaseSize);
    return bytes;
}

bool sodiumReady()
{
    // The function-local static runs sodium_init once, safely even with several threads, and
    // remembers whether it failed.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

KdfCost clampedCost(KdfCost cost)
{
    // Unlike costInBounds, this pulls an out-of-range cost to the nearest bound. For example, an
    // opsLimit above edb::MaxOpsLimit becomes exactly edb::MaxOpsLimit.
    return {std::clamp(cost.opsLimit, MinOpsLimit, edb::MaxOpsLimit),
            std::clamp(cost.memLimitKiB, MinMemLimitKiB, edb::MaxMemLimitKiB)};
}

PasswordKeys::~PasswordKeys()
{
    sodium_memzero(recordKey.data(), recordKey.size());
    sodium_memzero(verifier.data(), verifier.size());
}

bool PasswordKeys::derive(QStringView password, const std::array<uchar, edb::SaltSize> &salt,
                          KdfCost cost)
{
    static_assert(crypto_pwhash_SALTBYTES == edb::SaltSize);
    if (!sodiumReady() || !costInBounds(cost))
        return false;
    // The UTF-8 copy is wiped right after hashing, whether or not the hash succeeded.
    QByteArray utf8 = password.toUtf8();
    std::array<uchar, crypto_kdf_KEYBYTES> master{};
    // memLimitKiB is widened to size_t before multiplying, so KiB times 1024 is computed in size_t
    // rather than 32 bits.
    const int rc = crypto_pwhash(master.data(), master.size(), utf8.constData(),
                                 quint64(utf8.size()), salt.data(), cost.opsLimit,
                                 size_t(cost.memLimitKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    if (rc != 0)
        return false;
    // Subkey ids 1 and 2 under separate contexts make the record key and the verifier independent.
    // Neither can be computed from the other without the master key.
    crypto_kdf_derive_from_key(recordKey.data(), recordKey.size(), 1, RecordKeyContext, master.data());
    crypto_kdf_derive_from_key(verifier.data(), verifier.size(), 2, VerifierContext, master.data());
    sodium_memzero(master.data(), master.size());
    return true;
}

bool PasswordKeys::matches(const std::array<uchar, edb::VerifierSize> &stored) const
{
    // sodium_memcmp takes the same time wherever the bytes differ.
    return sodium_memcmp(verifier.data(), stored.data(), edb::VerifierSize) == 0;
}

RecordCipher::RecordCipher(const std::array<uchar, edb::KeySize> &key,
                           const std::array<uchar, edb::NonceBaseSize> &nonceBase)
    : m_active(true), m_key(key), m_nonceBase(nonceBase)
{
}

RecordCipher::~RecordCipher()
{
    sodium_memzero(m_key.data(), m_key.size());
}

RecordCipher RecordCipher::withNonceBase(const std::array<uchar, edb::NonceBaseSize> &nonceBase) const
{
    // Copies the key and swaps only the nonce base.
    RecordCipher copy(*this);
    copy.m_nonceBase = nonceBase;
    return copy;
}

std::array<uchar, edb::NonceBaseSize> RecordCipher::nonceOf(quint64 index, quint32 counter) const
{
    // The index goes into bytes 0-7 and the counter into bytes 8-11, xored over the base. Record
    // index 2 with counter 5 flips byte 0 by 2 and byte 8 by 5; bytes 12 onward stay as in the
    // base.
    std::array<uchar, edb::NonceBaseSize> nonce = m_nonceBase;
    uchar mix[12];
    qToLittleEndian<quint64>(index, mix);
    qToLittleEndian<quint32>(counter, mix + 8);
    for (size_t i = 0; i < sizeof mix; ++i)
        nonce[i] ^= mix[i];
    return nonce;
}

namespace {

// XChaCha20 is ChaCha20 under a subkey made by HChaCha20 from the key and the nonce's first 16
// bytes, with the nonce's last 8 bytes as ChaCha20's nonce.
constexpr size_t SubkeyNonceBytes = crypto_core_hchacha20_INPUTBYTES;
static_assert(crypto_core_hchacha20_OUTPUTBYTES == crypto_stream_chacha20_KEYBYTES);
static_assert(edb::NonceBaseSize - SubkeyNonceBytes == crypto_stream_chacha20_NONCEBYTES);

// `length` bytes at `bytes`, xored with ChaCha20's keystream from block `firstBlock` under
// `subkey` (or, with `subkey` null, XChaCha20's under `key`).
//
// libsodium's fastest ChaCha20 code works in 512-byte batches, then 256-byte ones, and finishes
// a shorter tail block by block, several times slower per block. For a tail of more than one
// block it is cheaper to make the keystream up to the next batch boundary and xor it in here;
// the bytes come out the same.
void xorKeystream(uchar *bytes, size_t length, quint64 firstBlock, const uchar *nonce, const uchar *key,
                  const uchar *subkey)
{
    const auto stream = [&](uchar *out, size_t n) {
        if (subkey)
            crypto_stream_chacha20_xor_ic(out, out, n, nonce + SubkeyNonceBytes, firstBlock, subkey);
        else
            crypto_stream_xchacha20_xor_ic(out, out, n, nonce, firstBlock, key);
    };
    constexpr size_t Batch = 512;
    constexpr size_t HalfBatch = 256;
    constexpr size_t Block = 64;
    constexpr size_t MaxPadded = 4096;
    const size_t tail = length % Batch;
    // Example: 700 bytes leave a tail of 188, under 256, so 512 + 256 = 768 keystream bytes are
    // made. 900 bytes leave 388 and get 1024. Tails of at most 64 bytes or exactly 256, and
    // lengths over 3584, go straight to libsodium.
    if (tail <= Block || tail == HalfBatch || length > MaxPadded - Batch) {
        stream(bytes, length);
        return;
    }
    const size_t padded = length - tail + (tail < HalfBatch ? HalfBatch : Batch);
    // The length check above keeps padded at or below 4096, the size of this stack buffer.
    alignas(64) uchar keystream[MaxPadded];
    // Zeroed first because the stream call xors into its buffer, so the zeros become the raw
    // keystream.
    std::memset(keystream, 0, padded);
    stream(keystream, padded);
    size_t i = 0;
    // Works eight bytes at a time through memcpy, which avoids unaligned loads on the caller's
    // buffer. Leftover bytes are handled one by one.
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        quint64 key;
        std::memcpy(&word, bytes + i, 8);
        std::memcpy(&key, keystream + i, 8);
        word ^= key;
        std::memcpy(bytes + i, &word, 8);
    }
    for (; i < length; ++i)
        bytes[i] ^= keystream[i];
    // The keystream is wiped because it would decrypt these bytes.
    sodium_memzero(keystream, padded);
}

} // namespace

void RecordCipher::applyRange(uchar *bytes, size_t length, quint64 firstBlock, quint64 index,
                              quint32 counter) const
{
    // An inactive cipher, or an empty range, leaves the bytes as they are.
    if (!m_active || length == 0)
        return;
    const std::array<uchar, edb::NonceBaseSize> nonce = nonceOf(index, counter);
    xorKeystream(bytes, length, firstBlock, nonce.data(), m_key.data(), nullptr);
}

void RecordCipher::applyRuns(uchar *body, size_t bodyLength, const std::vector<KeystreamRun> &runs, quint64 index,
                             quint32 counter) const
{
    if (!m_active)
        return;
    const std::array<uchar, edb::NonceBaseSize> nonce = nonceOf(index, counter);
    std::array<uchar, crypto_core_hchacha20_OUTPUTBYTES> subkey;
    // The HChaCha20 subkey is computed once per record and reused for every run, instead of once
    // per xorKeystream call.
    crypto_core_hchacha20(subkey.data(), nonce.data(), m_key.data(), nullptr);
    for (const KeystreamRun &run : runs) {
        // Runs count 64-byte keystream blocks, so a run starting at block 3 begins at body byte
        // 192. The loop stops at the first run that starts past the body, so any runs after it are
        // skipped.
        const size_t from = size_t(run.first) * 64;
        if (from >= bodyLength)
            break;
        // The last run is cut at the body's end. For example, a 200-byte body with first 2 and
        // count 2 xors 72 bytes starting at byte 128.
        const size_t length = std::min(size_t(run.count) * 64, bodyLength - from);
        xorKeystream(body + from, length, run.first, nonce.data(), nullptr, subkey.data());
    }
    sodium_memzero(subkey.data(), subkey.size());
}
