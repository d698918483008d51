#include "ledgers/core/table_row_reader.h"

#include "common/lists/bulk_memory.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int ReadBytesPerChunk = 1 << 20;
constexpr int BulkRecords = 100000;
// Readers read and decrypt side by side (the table serialises only against writes); beyond
// this many the page-cache copy and the single appender bound the load.
constexpr int MaxReaderThreads = 8;

// A reader thread's own working memory, kept until the read is over: what it gathers from the
// rows it converts.
struct Scratch {
    DateTextCache dates;
    std::optional<ColumnCensus> census;
    ColumnTextNumbering numbering;
    // Bytes per row of the last chunk, to size the next one's memory.
    double bytesPerRow = 0;
};

// The rows of consecutive records in the row store's encoded form (see RowStore::encodeRow), in
// memory that the store adopts, so that the single appender copies no row.
struct Chunk {
    std::string encoded;                // the rows as converted, reused from chunk to chunk
    bulk_memory::Piece rows;            // `encoded` moved to where the list keeps it
    std::vector<std::uint32_t> rowEnds; // end offset of each row in `encoded`
    std::vector<DecimalTerm> numbers;   // rows x number columns
    std::vector<std::int32_t> textIds;  // rows x text id columns, in the reader's numbering
    const Scratch *reader = nullptr;
};

// Turns records into chunks on whichever thread reads them, each thread with its own Scratch.
class ChunkMaker {
public:
    // `bulk`: the rows go to bulk memory (a long list); otherwise each chunk's buffer is fresh
    // and goes to the list as it is.
    ChunkMaker(const RecordRowBuilder &builder, std::vector<int> numberColumns, const TableReadOptions &gather, bool bulk)
        : m_builder(builder), m_numberColumns(std::move(numberColumns)), m_gather(gather), m_bulk(bulk)
    {
    }

    const ScanFields &fields() const { return m_fields; }

    Scratch &scratchOfThisThread()
    {
        const std::thread::id self = std::this_thread::get_id();
        std::lock_guard lock(m_mutex);
        for (auto &[thread, scratch] : m_scratches) {
            if (thread == self)
                return *scratch;
        }
        auto scratch = std::make_unique<Scratch>();
        if (m_gather.censusFoldDigits)
            scratch->census.emplace(m_builder.columnCount(), *m_gather.censusFoldDigits);
        scratch->numbering = ColumnTextNumbering(m_gather.textIdColumns);
        m_scratches.emplace_back(self, std::move(scratch));
        return *m_scratches.back().second;
    }

    // An empty chunk for about `records` rows. Its buffers come back from appended chunks while
    // there are any: for a long list the rows are converted in memory touched before and then
    // copied to bulk memory, which the list keeps.
    Chunk newChunk(int records, const Scratch &scratch)
    {
        Chunk chunk;
        {
            std::lock_guard lock(m_mutex);
            if (!m_recycled.empty()) {
                chunk = std::move(m_recycled.back());
                m_recycled.pop_back();
            }
        }
        if (m_bulk)
            chunk.encoded.clear();
        else
            chunk.encoded = std::string(); // the last one went to the list
        chunk.encoded.reserve(scratch.bytesPerRow > 0 ? std::size_t(scratch.bytesPerRow * 1.1 * records) + 256
                                                      : std::size_t(records) * 64);
        chunk.rowEnds.clear();
        chunk.numbers.clear();
        chunk.textIds.clear();
        chunk.rowEnds.reserve(std::size_t(records));
        chunk.reader = &scratch;
        return chunk;
    }

    // Converts one record read by this thread. A record marked deleted is gone for every reader,
    // even before its purge: it gets no row.
    void add(const Record &record, Chunk &chunk, Scratch &scratch) const
    {
        if (record.isDeleted())
            return;
        // Straight from the stored GBK into the row store's UTF-8, no cell texts.
        const std::size_t start = chunk.encoded.size();
        m_builder.encode(record, chunk.encoded, &scratch.dates);
        chunk.rowEnds.push_back(std::uint32_t(chunk.encoded.size()));
        const char *row = chunk.encoded.data() + start;
        if (scratch.census)
            scratch.census->addEncodedRow(row);
        if (!scratch.numbering.columns().empty())
            scratch.numbering.numberEncodedRow(row, m_builder.columnCount(), chunk.textIds);
        for (const int c : m_numberColumns)
            chunk.numbers.push_back(m_builder.numberTerm(record, c, &scratch.dates));
    }

    void finish(Chunk &chunk, Scratch &scratch) const
    {
        if (chunk.rowEnds.empty())
            return;
        scratch.bytesPerRow = double(chunk.encoded.size()) / double(chunk.rowEnds.size());
        if (!m_bulk)
            return;
        chunk.rows = bulk_memory::takePiece(chunk.encoded.size());
        std::memcpy(chunk.rows.data, chunk.encoded.data(), chunk.encoded.size());
    }

    // Hands an appended chunk's buffers back for a reader to refill.
    void recycle(Chunk &&chunk)
    {
        std::lock_guard lock(m_mutex);
        m_recycled.push_back(std::move(chunk));
    }

    // Once every reader has ended.
    std::vector<const Scratch *> scratches() const
    {
        std::vector<const Scratch *> all;
        for (const auto &entry : m_scratches)
            all.push_back(entry.second.get());
        return all;
    }

private:
    const RecordRowBuilder &m_builder;
    const ScanFields m_fields = m_builder.scanFields(); // only the filled columns' fields are decrypted
    const std::vector<int> m_numberColumns;
    const TableReadOptions &m_gather;
    const bool m_bulk;

    std::mutex m_mutex;
    std::vector<std::pair<std::thread::id, std::unique_ptr<Scratch>>> m_scratches;
    std::vector<Chunk> m_recycled;
};

int defaultReaderThreads()
{
    // One per core: the appending thread mostly waits for them.
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, MaxReaderThreads);
}

std::vector<int> columnsWithin(const std::vector<int> &columns, int columnCount)
{
    std::vector<int> within;
    for (const int c : columns) {
        if (c >= 0 && c < columnCount)
            within.push_back(c);
    }
    return within;
}

} // namespace

TableReadResult readTableRows(const RecordTable &table, const RecordRowBuilder &builder,
                              const RowsAppended &appended, const std::atomic<bool> *cancel,
                              TableReadOptions options)
{
    const int columns = builder.columnCount();
    TableReadResult result;
    result.rows = RowStore(columns);
    result.recordCount = table.count();
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    if (result.recordCount == 0) {
        result.complete = !cancelled();
        return result;
    }
    result.rows.reserve(result.recordCount);

    const int recordLength = int(std::max<quint32>(table.layout().recordLength, 1));
    const int chunkRecords = options.chunkRecords > 0 ? options.chunkRecords
                                                      : std::max(1, ReadBytesPerChunk / recordLength);
    const int chunkCount = (result.recordCount + chunkRecords - 1) / chunkRecords;
    const int readers = std::clamp(options.readerThreads > 0 ? options.readerThreads : defaultReaderThreads(), 1, chunkCount);
    options.textIdColumns = columnsWithin(options.textIdColumns, columns);
    // Bulk memory pays from about a hundred thousand rows on; below, huge pages left partly used
    // by each reader would cost more than the faults they save.
    ChunkMaker maker(builder, columnsWithin(options.numberColumns, columns), options,
                     result.recordCount >= (options.bulkFromRecords > 0 ? options.bulkFromRecords : BulkRecords));

    // Each chunk's text numbers in its reader's numbering, kept for the join at the end.
    std::vector<std::vector<std::int32_t>> textIdRuns;
    std::vector<const Scratch *> textIdReaders;
    const auto append = [&](Chunk &&chunk) {
        const int first = result.rows.rowCount();
        // The piece is handed over whole; the chunk goes back to the readers without it.
        if (chunk.rows.data)
            result.rows.adoptEncodedRows(std::exchange(chunk.rows, {}), chunk.rowEnds);
        else
            result.rows.adoptEncodedRows(std::move(chunk.encoded), chunk.rowEnds);
        if (!options.textIdColumns.empty()) {
            textIdRuns.push_back(std::move(chunk.textIds));
            textIdReaders.push_back(chunk.reader);
        }
        if (appended && result.rows.rowCount() > first)
            appended({result.rows, first, result.rows.rowCount() - 1, chunk.numbers});
        maker.recycle(std::move(chunk));
    };

    // The engine's readers read, decrypt and convert the chunks, each reader into one buffer of
    // its own for the whole table; this thread appends the chunks in record order as they come.
    std::mutex mutex;
    std::condition_variable ready;
    std::vector<std::optional<Chunk>> waiting(static_cast<std::size_t>(chunkCount));
    bool finished = false;
    const auto scanning = [&] {
        ParallelScanOptions scan;
        scan.first = 1;
        scan.last = result.recordCount;
        scan.threads = readers;
        scan.runRecords = chunkRecords;
        table.scanParallel(
            [&](int k, const RecordRun &run) {
                if (cancelled())
                    return false;
                Scratch &scratch = maker.scratchOfThisThread();
                Chunk chunk = maker.newChunk(run.count(), scratch);
                for (int i = 0; i < run.count(); ++i)
                    maker.add(run.record(i), chunk, scratch);
                maker.finish(chunk, scratch);
                {
                    std::lock_guard lock(mutex);
                    waiting[std::size_t(k)] = std::move(chunk);
                }
                ready.notify_all();
                return true;
            },
            maker.fields(), scan);
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        ready.notify_all();
    };
    int taken = 0;
    {
        std::jthread scanner;
        try {
            scanner = std::jthread(scanning);
        } catch (const std::system_error &) {
            scanning(); // no thread to be had: read first, then append
        }
        for (; taken < chunkCount; ++taken) {
            std::optional<Chunk> chunk;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return finished || waiting[std::size_t(taken)].has_value(); });
                chunk = std::move(waiting[std::size_t(taken)]);
                waiting[std::size_t(taken)].reset();
            }
            if (!chunk || cancelled())
                break;
            append(std::move(*chunk));
        }
    } // joins the scanner

    // The parallel read stopped at a chunk it could not read whole (a record that cannot be
    // read, or the table changing): the records from there on are read one by one, so that the
    // rows end just before the first unreadable record.
    bool whole = taken == chunkCount;
    if (!whole && !cancelled()) {
        const int from = taken * chunkRecords + 1;
        Scratch &scratch = maker.scratchOfThisThread();
        Chunk chunk = maker.newChunk(result.recordCount - from + 1, scratch);
        int visited = 0;
        table.scan(
            [&](int, const Record &record) {
                if (!record.isValid() || cancelled())
                    return false;
                ++visited;
                maker.add(record, chunk, scratch);
                return true;
            },
            maker.fields(), from, result.recordCount);
        whole = visited == result.recordCount - from + 1;
        maker.finish(chunk, scratch);
        append(std::move(chunk));
    }
    whole = whole && !cancelled();
    result.complete = whole;

    // A read cut short leaves rows in chunks no reader gathered for in order: gather nothing then.
    if (whole && options.censusFoldDigits) {
        result.census.emplace(columns, *options.censusFoldDigits);
        for (const Scratch *scratch : maker.scratches()) {
            if (scratch->census)
                result.census->merge(*scratch->census);
        }
    }
    if (whole && !options.textIdColumns.empty()) {
        std::vector<ColumnTextNumbering::Run> runs;
        runs.reserve(textIdRuns.size());
        for (std::size_t i = 0; i < textIdRuns.size(); ++i)
            runs.push_back({&textIdReaders[i]->numbering, textIdRuns[i]});
        result.textIds = ColumnTextNumbering::join(runs);
    }
    return result;
}
