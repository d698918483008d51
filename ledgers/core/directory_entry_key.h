#pragma once

#include "common/lists/row_store.h"

#include <QString>

// The five texts by which detail records belong to a directory entry: 厂商地址, 配送物品,
// 物品单价, 物品单位 and 联系方式. Two keys are equal when every text is equal character for
// character.
struct DirectoryEntryKey {
    QString party;   // 厂商地址
    QString item;    // 配送物品
    QString price;   // 物品单价
    QString unit;    // 物品单位
    QString contact; // 联系方式

    bool operator==(const DirectoryEntryKey &) const = default;
};

// An entry as a directory list row shows it: its 系统编码 and its five texts. Codes can repeat (a
// new code is the last record's plus one, and an earlier record may hold a larger one) and may be
// empty, so the code alone does not name a record.
struct ShownDirectoryEntry {
    QString code; // 系统编码
    DirectoryEntryKey key;

    bool operator==(const ShownDirectoryEntry &) const = default;
};

// The key shown by row `row` of a directory list (its columns 0..4); empty texts for a row that
// does not exist.
DirectoryEntryKey directoryEntryKey(const RowStore &directory, int row);

// The code and key shown by row `row` of a directory list; empty texts for a row that does not
// exist.
ShownDirectoryEntry shownDirectoryEntry(const RowStore &directory, int row);
