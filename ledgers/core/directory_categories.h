#pragma once

#include "common/lists/row_store.h"

#include <QStringList>

// The distinct parties, items and contacts of a directory list (its columns 0, 1 and 4), each in
// the order in which a text first occurs in the list; texts that are equal character for
// character count once. The parties are the customers the sales-order panel offers and the
// parties the per-party exports walk.
struct DirectoryCategories {
    QStringList parties;
    QStringList items;
    QStringList contacts;

    bool operator==(const DirectoryCategories &) const = default;
};

DirectoryCategories directoryCategories(const RowStore &directory);

// The distinct texts of one column of `rows`, in order of first occurrence.
QStringList distinctColumnTexts(const RowStore &rows, int column);
