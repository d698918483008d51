#pragma once

#include <QByteArrayView>

#include <string>
#include <string_view>
#include <unordered_map>

// For one text field: which record first holds each stored value. Keys are the field's stored
// GBK bytes up to the zero padding; record numbers count from 1.
//
// Each key keeps its lowest record number and how many records hold it. Removing the lowest
// holder of a key that others still hold leaves the lowest unknown, to be found again by the
// owner (a scan) and put back with setLowest(); unique keys such as 系统编码 never need that.
// Not thread-safe: the table's mutex guards it.
class RecordKeyIndex {
public:
    static constexpr int Unknown = -1;

    void reserve(size_t keys) { m_entries.reserve(keys); }
    void add(int record, QByteArrayView key);
    void remove(int record, QByteArrayView key);

    // The lowest record holding `key`, 0 when none does, Unknown when it must be searched for.
    int lowest(QByteArrayView key) const;
    // How many records hold `key`.
    int holders(QByteArrayView key) const;
    void setLowest(QByteArrayView key, int record);

    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        int lowest = 0; // 0: unknown
        int holders = 0;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };

    static std::string_view view(QByteArrayView key) { return {key.data(), size_t(key.size())}; }

    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> m_entries;
};
