#include "ledgers/core/table_row_reader.h"

#include "common/text/number_text.h"

#include <QStringView>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int ReadBytesPerChunk = 1 << 20;
// Readers read and decrypt side by side (the table serialises only against writes); beyond
// this many the page-cache copy and the single appender bound the load.
constexpr int MaxReaderThreads = 7;

// The rows of consecutive records, already in the row store's encoded form (see
// RowStore::encodeRow), so that the single appender only copies bytes.
struct Chunk {
    std::string encoded;
    std::vector<std::uint32_t> rowEnds; // end offset of each row in `encoded`
    std::vector<double> numbers;        // rows x number columns
    int rows = 0;
    bool whole = false; // every record of the chunk was read
};

class ChunkPipeline {
public:
    ChunkPipeline(const RecordTable &table, const RecordRowBuilder &builder, std::vector<int> numberColumns,
                  int recordCount, int chunkRecords, int window, const std::atomic<bool> *cancel)
        : m_table(table), m_builder(builder), m_numberColumns(std::move(numberColumns))
        , m_recordCount(recordCount), m_chunkRecords(chunkRecords)
        , m_chunkCount((recordCount + chunkRecords - 1) / chunkRecords), m_window(window)
        , m_slots(std::size_t(window)), m_cancel(cancel)
    {
    }

    int chunkCount() const { return m_chunkCount; }

    // Reader thread body: reads chunks until none is left or the pipeline stops.
    void readChunks()
    {
        Scratch scratch;
        for (;;) {
            int k = 0;
            {
                std::unique_lock lock(m_mutex);
                k = m_nextChunk;
                if (k >= m_chunkCount || m_stopped)
                    return;
                ++m_nextChunk;
                // Stay within `window` chunks of the appender, so that memory stays bounded.
                m_spaceFreed.wait(lock, [&] { return m_stopped || k < m_consumed + m_window; });
                if (m_stopped)
                    return;
            }
            Chunk chunk = recycledChunk();
            readChunk(k, chunk, scratch);
            std::lock_guard lock(m_mutex);
            m_slots[std::size_t(k % m_window)] = std::move(chunk);
            m_chunkReady.notify_all();
        }
    }

    // Appender: the chunks in order, or nothing once the pipeline has stopped.
    std::optional<Chunk> take(int k)
    {
        std::unique_lock lock(m_mutex);
        auto &slot = m_slots[std::size_t(k % m_window)];
        m_chunkReady.wait(lock, [&] { return m_stopped || slot.has_value(); });
        if (!slot)
            return std::nullopt;
        std::optional<Chunk> chunk = std::move(slot);
        slot.reset();
        return chunk;
    }

    // Hands an appended chunk back for a reader to refill, so that its buffers are reused.
    void consumed(int k, Chunk &&chunk)
    {
        std::lock_guard lock(m_mutex);
        m_consumed = k + 1;
        m_recycled.push_back(std::move(chunk));
        m_spaceFreed.notify_all();
    }

    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_spaceFreed.notify_all();
        m_chunkReady.notify_all();
    }

    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

private:
    Chunk recycledChunk()
    {
        std::lock_guard lock(m_mutex);
        if (m_recycled.empty())
            return {};
        Chunk chunk = std::move(m_recycled.back());
        m_recycled.pop_back();
        return chunk;
    }

    // A reader thread's own working memory.
    struct Scratch {
        DateTextCache dates;
    };

    void readChunk(int k, Chunk &chunk, Scratch &scratch) const
    {
        const int first = k * m_chunkRecords + 1;
        const int last = std::min(first + m_chunkRecords - 1, m_recordCount);
        chunk.encoded.clear();
        chunk.rowEnds.clear();
        chunk.numbers.clear();
        chunk.rowEnds.reserve(std::size_t(last - first + 1));
        chunk.rows = 0;
        int visited = 0;
        if (!cancelled()) {
            m_table.scan(
                [&](int, const Record &record) {
                    if (!record.isValid() || cancelled())
                        return false;
                    ++visited;
                    // A record marked deleted is gone for every reader, even before its purge.
                    if (record.isDeleted())
                        return true;
                    // Straight from the stored GBK into the row store's UTF-8, no cell texts.
                    m_builder.encode(record, chunk.encoded, &scratch.dates);
                    chunk.rowEnds.push_back(std::uint32_t(chunk.encoded.size()));
                    for (const int c : m_numberColumns)
                        chunk.numbers.push_back(m_builder.number(record, c, &scratch.dates));
                    ++chunk.rows;
                    return true;
                },
                m_fields, first, last);
        }
        chunk.whole = visited == last - first + 1;
    }

    const RecordTable &m_table;
    const RecordRowBuilder &m_builder;
    const ScanFields m_fields = m_builder.scanFields(); // only the filled columns' fields are decrypted
    const std::vector<int> m_numberColumns;
    const int m_recordCount;
    const int m_chunkRecords;
    const int m_chunkCount;
    const int m_window;

    std::mutex m_mutex;
    std::condition_variable m_chunkReady;
    std::condition_variable m_spaceFreed;
    std::vector<std::optional<Chunk>> m_slots; // chunk k waits in slot k % window
    std::vector<Chunk> m_recycled;
    int m_nextChunk = 0;
    int m_consumed = 0;
    bool m_stopped = false;
    const std::atomic<bool> *m_cancel;
};

int defaultReaderThreads()
{
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, MaxReaderThreads);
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
    if (result.recordCount == 0) {
        result.complete = !(cancel && cancel->load());
        return result;
    }
    result.rows.reserve(result.recordCount);

    const int recordLength = int(std::max<quint32>(table.layout().recordLength, 1));
    const int chunkRecords = options.chunkRecords > 0 ? options.chunkRecords
                                                      : std::max(1, ReadBytesPerChunk / recordLength);
    const int chunkCount = (result.recordCount + chunkRecords - 1) / chunkRecords;
    const int readers = std::clamp(options.readerThreads > 0 ? options.readerThreads : defaultReaderThreads(), 1, chunkCount);
    std::vector<int> numberColumns;
    for (const int c : options.numberColumns) {
        if (c >= 0 && c < columns)
            numberColumns.push_back(c);
    }
    ChunkPipeline pipeline(table, builder, numberColumns, result.recordCount, chunkRecords, 2 * readers + 2, cancel);

    std::vector<std::jthread> threads;
    threads.reserve(std::size_t(readers));
    for (int t = 0; t < readers; ++t)
        threads.emplace_back([&pipeline] { pipeline.readChunks(); });

    bool whole = true;
    for (int k = 0; k < pipeline.chunkCount() && whole; ++k) {
        std::optional<Chunk> chunk = pipeline.take(k);
        if (!chunk || pipeline.cancelled()) {
            whole = false;
            break;
        }
        const int first = result.rows.rowCount();
        const std::string_view encoded = chunk->encoded;
        std::uint32_t start = 0;
        for (const std::uint32_t end : chunk->rowEnds) {
            result.rows.appendEncodedRow(encoded.substr(start, end - start));
            start = end;
        }
        whole = chunk->whole;
        if (appended && result.rows.rowCount() > first)
            appended({result.rows, first, result.rows.rowCount() - 1, chunk->numbers});
        pipeline.consumed(k, std::move(*chunk));
    }
    pipeline.stop();
    threads.clear(); // joins
    result.complete = whole;
    return result;
}
