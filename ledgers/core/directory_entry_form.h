#pragma once

#include "common/lists/row_store.h"
#include "ledgers/core/directory_entry_key.h"

#include <QStringView>

// The checks of an entry panel's five texts before anything is stored.

// True when any of the five texts is empty ("请填入内容！").
bool hasEmptyField(const DirectoryEntryKey &key);

// The first row of a directory list whose `column` holds exactly `text`; -1 when none does.
int findDirectoryRow(const RowStore &directory, int column, QStringView text);
