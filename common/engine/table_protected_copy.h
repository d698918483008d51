#pragma once

#include "common/engine/record_table.h"

#include <QString>

// Writes `table` as it is now, protected with `password`, into the new file `targetPath`
// (created 0600 and synced; refused when anything is at that path, a link included), and leaves
// the table as it is. The caller puts the copy in the table's place and opens it anew, so that
// several tables can change their password together. Io when anything failed; the copy is then
// removed. The table must not be written meanwhile.
TableError writeProtectedCopy(const RecordTable &table, const QString &targetPath, const QString &password,
                              KdfCost cost = KdfCost::standard());
