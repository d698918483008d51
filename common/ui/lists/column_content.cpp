#include "common/ui/lists/column_content.h"

#include <algorithm>
#include <thread>

namespace {

// Below this many rows one thread is quicker than starting more.
constexpr int RowsPerThread = 50000;
constexpr int MaxThreads = 8;

// Display units of a UTF-8 text: 1 per ASCII character, 2 per other character.
int unitsOf(QByteArrayView utf8)
{
    int units = 0;
    for (const char c : utf8) {
        const auto b = uchar(c);
        if (b < 0x80)
            units += 1;
        else if (b >= 0xC0)
            units += 2;
    }
    return units;
}

} // namespace

ColumnContentScanner::ColumnContentScanner(int columnCount, int candidates)
    : m_candidates(std::max(candidates, 1)), m_columns(std::size_t(std::max(columnCount, 0)))
{
}

void ColumnContentScanner::offer(Column &column, int units, QByteArrayView utf8) const
{
    auto &list = column.candidates;
    if (int(list.size()) >= m_candidates && units <= column.floor)
        return;
    for (const Candidate &candidate : list) {
        if (candidate.units == units && candidate.utf8 == utf8)
            return;
    }
    list.push_back({units, utf8});
    if (int(list.size()) > m_candidates) {
        const auto narrowest = std::min_element(list.begin(), list.end(),
                                                [](const Candidate &a, const Candidate &b) { return a.units < b.units; });
        list.erase(narrowest);
    }
    if (int(list.size()) >= m_candidates) {
        column.floor = std::min_element(list.begin(), list.end(), [](const Candidate &a, const Candidate &b) {
                           return a.units < b.units;
                       })->units;
    }
}

void ColumnContentScanner::addRows(const RowStore &rows, int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, rows.rowCount() - 1);
    const int columns = std::min(rows.columnCount(), int(m_columns.size()));
    for (int r = first; r <= last; ++r) {
        rows.forEachCell(r, [&](int c, QByteArrayView utf8) {
            if (c >= columns || utf8.isEmpty())
                return;
            Column &column = m_columns[std::size_t(c)];
            column.hasText = true;
            // A full list takes only texts of more units than its floor, and a text has no more
            // units than bytes.
            if (utf8.size() <= column.floor)
                return;
            offer(column, unitsOf(utf8), utf8);
        });
    }
}

void ColumnContentScanner::merge(const ColumnContentScanner &other)
{
    for (std::size_t c = 0; c < m_columns.size() && c < other.m_columns.size(); ++c) {
        m_columns[c].hasText = m_columns[c].hasText || other.m_columns[c].hasText;
        for (const Candidate &candidate : other.m_columns[c].candidates)
            offer(m_columns[c], candidate.units, candidate.utf8);
    }
}

ColumnContent ColumnContentScanner::result() const
{
    ColumnContent content;
    content.hasText.reserve(m_columns.size());
    content.widest.reserve(m_columns.size());
    for (const Column &column : m_columns) {
        content.hasText.push_back(column.hasText);
        std::vector<Candidate> sorted = column.candidates;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Candidate &a, const Candidate &b) { return a.units > b.units; });
        QStringList texts;
        texts.reserve(qsizetype(sorted.size()));
        for (const Candidate &candidate : sorted)
            texts.append(QString::fromUtf8(candidate.utf8));
        content.widest.push_back(texts);
    }
    return content;
}

ColumnContent measureColumnContent(const RowStore &rows)
{
    const int n = rows.rowCount();
    const int cores = std::max(int(std::thread::hardware_concurrency()), 1);
    const int threads = std::clamp(n / RowsPerThread, 1, std::min(cores, MaxThreads));
    std::vector<ColumnContentScanner> scanners(std::size_t(threads), ColumnContentScanner(rows.columnCount()));
    if (threads == 1) {
        scanners[0].addRows(rows, 0, n - 1);
    } else {
        // Reading a store from several threads is safe while nobody changes it.
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t) {
            const int first = int(qint64(n) * t / threads);
            const int last = int(qint64(n) * (t + 1) / threads) - 1;
            workers.emplace_back([&rows, &scanner = scanners[std::size_t(t)], first, last] {
                scanner.addRows(rows, first, last);
            });
        }
    }
    for (int t = 1; t < threads; ++t)
        scanners[0].merge(scanners[std::size_t(t)]);
    return scanners[0].result();
}

std::vector<int> emptyColumnsToHide(const ColumnContent &content, int keepColumn)
{
    std::vector<int> hidden;
    for (int c = 0; c < content.columnCount(); ++c) {
        if (c != keepColumn && !content.hasText[std::size_t(c)])
            hidden.push_back(c);
    }
    return hidden;
}
