#pragma once

#include "common/lists/row_store.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <vector>

// One hit of the search above a directory list.
struct DirectorySearchHit {
    int row = -1;
    QString line; // the SearchHitLine shown in the hit list (ends with the row's 系统编码)
};

// The cells of one directory row that a search reads, copied out of the list so that the search
// can run on a worker thread while the list lives on.
struct DirectorySearchRow {
    QString party;   // 厂商地址
    QString item;    // 配送物品
    QString contact; // 联系方式
    QString code;    // 系统编码
};

std::vector<DirectorySearchRow> directorySearchRows(const RowStore &directory);

// SearchHitLine of a directory row: 厂商地址, "；", 配送物品, "；", 联系方式, "丨", 系统编码
// (full-width semicolons and the CJK stroke "丨", not ASCII).
QString searchHitLine(const DirectorySearchRow &row);
QString searchHitLine(const RowStore &directory, int row);

// The rows whose 厂商地址, 配送物品 or 联系方式 matches what the user typed (a TypedPattern: a
// regular expression found anywhere in the cell, letters in either case), in row order.
// 物品单价, 物品单位 and 系统编码 are not searched. An empty text matches every row. A pattern
// that does not compile, or that goes over the matcher's step limit on a cell it tests, finds
// nothing; so does a search whose `cancel` turns true while it runs. Runs on any thread.
std::vector<DirectorySearchHit> searchDirectory(const std::vector<DirectorySearchRow> &rows, QStringView typed,
                                                const std::atomic<bool> *cancel = nullptr);
std::vector<DirectorySearchHit> searchDirectory(const RowStore &directory, QStringView typed);

// The row of a chosen hit: its own row while that still shows the hit's line, else the first row
// that does (the list was reloaded meanwhile), or -1. A code alone does not name a row: codes can
// repeat and may be empty.
int findDirectoryRowOfHit(const RowStore &directory, const DirectorySearchHit &hit);
