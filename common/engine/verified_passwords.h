#pragma once

#include <QStringView>

#include <array>
#include <cstddef>
#include <deque>
#include <mutex>
#include <set>

struct TableProtection;

// Passwords that a key derivation has shown to open a table, so that the same password is known
// again for a table with the same protection without deriving its keys once more.
//
// Only a keyed hash (BLAKE2b under a random key made for this object and wiped with it) of the
// protection (scheme, cost, salt, verifier) and the password is kept, never the password. An
// entry states a fact that cannot go stale: the password derives the verifier stored with that
// salt. A table whose password is changed gets a new salt and verifier, so the old password is
// not known for it; a file restored with its old header is the old password's again.
//
// At most `capacity` entries; the oldest goes first.
//
// Thread rules: every method may be called from any thread.
class VerifiedPasswords {
public:
    static constexpr std::size_t DefaultCapacity = 1024;

    explicit VerifiedPasswords(std::size_t capacity = DefaultCapacity);
    ~VerifiedPasswords();
    VerifiedPasswords(const VerifiedPasswords &) = delete;
    VerifiedPasswords &operator=(const VerifiedPasswords &) = delete;

    bool knows(const TableProtection &protection, QStringView password) const;
    // Called only after `password` has derived `protection`'s verifier.
    void remember(const TableProtection &protection, QStringView password);

    std::size_t size() const;

private:
    using Digest = std::array<unsigned char, 32>;

    Digest digest(const TableProtection &protection, QStringView password) const;

    std::size_t m_capacity;
    std::array<unsigned char, 32> m_key{};
    mutable std::mutex m_mutex;
    std::set<Digest> m_known;
    std::deque<Digest> m_order; // oldest first
};
