#pragma once

#include "common/lists/row_store.h"

#include <QString>
#include <QStringView>

#include <vector>

// One hit of the search above a directory list.
struct DirectorySearchHit {
    int row = -1;
    QString line; // the SearchHitLine shown in the hit list
    QString code; // the row's 系统编码, by which choosing the hit finds the row again
};

// SearchHitLine of a directory row: 厂商地址, "；", 配送物品, "；", 联系方式, "丨", 系统编码
// (full-width semicolons and the CJK stroke "丨", not ASCII).
QString searchHitLine(const RowStore &directory, int row);

// The rows whose 厂商地址, 配送物品 or 联系方式 matches what the user typed (a TypedPattern: a
// regular expression found anywhere in the cell, letters in either case; an invalid one finds
// nothing), in row order. 物品单价, 物品单位 and 系统编码 are not searched. An empty text matches
// every row.
std::vector<DirectorySearchHit> searchDirectory(const RowStore &directory, QStringView typed);

// The first row whose 系统编码 is exactly `code`, or -1.
int findDirectoryRowByCode(const RowStore &directory, QStringView code);
