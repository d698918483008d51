#pragma once

#include <QString>
#include <QStringView>

class RecordTable;

// 系统编码 is every record's key: the lists keep it in their last column and find the record
// again by it.

// The key for a record about to be appended: the integer value of the last record's key plus 1
// ("1" for an empty table; a key that starts with no number counts as 0). A key that another
// record already holds is skipped, so a new record never shares its key with an older one.
QString nextSystemCode(const RecordTable &table);

// The number of the first record (from 1) whose key is exactly `code`, or 0 when none is.
int findRecordBySystemCode(const RecordTable &table, QStringView code);
