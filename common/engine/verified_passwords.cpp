/*
 * Keeps keyed BLAKE2b digests of protection-and-password pairs in a mutex-guarded set, with a
 * deque of the same digests in insertion order for eviction. knows() and remember() both hash
 * outside the lock and then touch the set, so only container work is serialized.
 */
#include "common/engine/verified_passwords.h"

#include "common/engine/table_protection.h"

#include <QByteArray>
#include <QtEndian>

#include <sodium.h>

#include <algorithm>

// m_key is a 32-byte array passed as the generichash key, so the sizes must agree.
static_assert(crypto_generichash_KEYBYTES == 32);

// A capacity of 0 becomes 1, so the newest entry always survives eviction.
VerifiedPasswords::VerifiedPasswords(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1))
{
    // Without libsodium nothing opens a protected table anyway; the key then stays zero.
    if (sodiumReady())
        crypto_generichash_keygen(m_key.data());
}

VerifiedPasswords::~VerifiedPasswords()
{
    sodium_memzero(m_key.data(), m_key.size());
}

VerifiedPasswords::Digest VerifiedPasswords::digest(const TableProtection &protection, QStringView password) const
{
    // Fixed-width fields first, so that the password, last, cannot be mistaken for any of them.
    std::array<unsigned char, 12> numbers{};
    qToLittleEndian(protection.scheme, numbers.data());
    qToLittleEndian(protection.cost.opsLimit, numbers.data() + 4);
    qToLittleEndian(protection.cost.memLimitKiB, numbers.data() + 8);
    QByteArray utf8 = password.toUtf8();

    crypto_generichash_state state;
    crypto_generichash_init(&state, m_key.data(), m_key.size(), sizeof(Digest));
    crypto_generichash_update(&state, numbers.data(), numbers.size());
    crypto_generichash_update(&state, protection.salt.data(), protection.salt.size());
    crypto_generichash_update(&state, protection.verifier.data(), protection.verifier.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(utf8.constData()), std::size_t(utf8.size()));
    Digest out;
    crypto_generichash_final(&state, out.data(), out.size());
    // The UTF-8 copy and hash state hold password-derived bytes, so both are wiped before
    // returning.
    sodium_memzero(utf8.data(), std::size_t(utf8.size()));
    sodium_memzero(&state, sizeof state);
    return out;
}

bool VerifiedPasswords::knows(const TableProtection &protection, QStringView password) const
{
    const Digest d = digest(protection, password);
    std::lock_guard lock(m_mutex);
    return m_known.contains(d);
}

void VerifiedPasswords::remember(const TableProtection &protection, QStringView password)
{
    const Digest d = digest(protection, password);
    std::lock_guard lock(m_mutex);
    // A duplicate is not moved to the back, so eviction follows first insertion rather than last
    // use.
    if (!m_known.insert(d).second)
        return;
    m_order.push_back(d);
    // Capacity 2, remembering A, B, C: C is pushed, then A is erased.
    if (m_order.size() > m_capacity) {
        m_known.erase(m_order.front());
        m_order.pop_front();
    }
}

std::size_t VerifiedPasswords::size() const
{
    std::lock_guard lock(m_mutex);
    return m_known.size();
}
