#pragma once

#include "common/engine/record_table.h"
#include "common/lists/column_census.h"
#include "common/lists/column_text_ids.h"
#include "common/lists/row_store.h"
#include "common/text/decimal_term.h"
#include "ledgers/core/record_row_builder.h"

#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// How readTableRows splits its work; zeros choose by the machine and the record length.
struct TableReadOptions {
    int readerThreads = 0;  // threads that read and convert records
    int chunkRecords = 0;   // records per read; about 1 MiB of records by default
    // Columns whose cells the reader threads also read as number terms (DecimalTerm), so that
    // sums over them cost the appending thread nothing but additions.
    std::vector<int> numberColumns;
    // When set, the reader threads also count the census of the rows' cells (digits folded as
    // it says) while each row is fresh in their caches, instead of a walk over the finished list.
    std::optional<bool> censusFoldDigits;
    // Columns whose texts the reader threads number (ColumnTextIds), for a sort by one of them
    // that need not visit the rows.
    std::vector<int> textIdColumns;
    // Tables of this many records and more keep their rows in bulk memory (bulk_memory.h); 0
    // chooses (from a hundred thousand records on).
    int bulkFromRecords = 0;
};

struct TableReadResult {
    RowStore rows{0};
    int recordCount = 0;   // the table's record count when the read began
    bool complete = false; // false when a record could not be read or the read was cancelled
    // Of `rows`, when TableReadOptions asked for them.
    std::optional<ColumnCensus> census;
    std::optional<ColumnTextIds> textIds;
};

// Rows first..last (0-based, inclusive) that have just been appended to `rows`, with the
// number terms of their TableReadOptions::numberColumns cells, row by row.
struct AppendedRows {
    const RowStore &rows;
    int first = 0;
    int last = -1;
    std::span<const DecimalTerm> numbers;
};

// Called on the calling thread for each run of appended rows, in row order; the rows must not
// be changed from inside.
using RowsAppended = std::function<void(const AppendedRows &appended)>;

// Reads records 1..count() of `table` into a new RowStore, row i - 1 holding record i. A record
// marked deleted gets no row: marks live only between a deletion's marks and its purge, and a
// read-write open purges those a crash left, so only a read-only reader meets them.
//
// The engine's reader threads read chunks of records (RecordTable::scanParallel) and convert
// them with `builder` into memory that the row store then adopts whole; the calling thread
// appends the chunks in record order, so `appended` sees the rows grow from first to last. The
// table must stay unchanged while this runs (the busy lock keeps writers away). A record that
// cannot be read ends the rows before it; `cancel` ends the read at the next chunk. Blocks until
// the read is over.
TableReadResult readTableRows(const RecordTable &table, const RecordRowBuilder &builder,
                              const RowsAppended &appended = {},
                              const std::atomic<bool> *cancel = nullptr, TableReadOptions options = {});
