/*
 * Numbers the distinct cell texts of chosen columns of a list, either straight from a RowStore or
 * by joining numberings made separately. A ColumnTextNumbering gives each keyed column local
 * numbers as rows are fed to numberRow or numberEncodedRow. Each row appends one number per keyed
 * column to the caller's vector. join then maps every numbering's texts into one common numbering
 * per column and copies the runs' rows in the order the runs are given. ofRows is the one-thread
 * path: one numbering, one run. The numberings and their ids must outlive join, because the common
 * map's keys are views into their texts.
 */
#include "common/lists/column_text_ids.h"

#include "common/lists/parallel_parts.h"

#include <algorithm>

ColumnTextIds ColumnTextIds::ofRows(const RowStore &rows, std::span<const int> columns)
{
    ColumnTextNumbering numbering(std::vector<int>(columns.begin(), columns.end()));
    std::vector<std::int32_t> ids;
    // numberRow appends exactly one number per keyed column per row, so rows × columns is the
    // final size and no reallocation happens.
    ids.reserve(std::size_t(rows.rowCount()) * columns.size());
    for (int r = 0; r < rows.rowCount(); ++r)
        numbering.numberRow(rows, r, ids);
    // The run only refers to `numbering` and `ids`, which both live until join returns its copy.
    const ColumnTextNumbering::Run run{&numbering, ids};
    return ColumnTextNumbering::join(std::span<const ColumnTextNumbering::Run>(&run, 1));
}

// A linear scan over the few keyed columns. When a column is listed twice, the first match wins.
const ColumnTextIds::Column *ColumnTextIds::find(int column) const
{
    for (const Column &c : m_columns) {
        if (c.column == column)
            return &c;
    }
    return nullptr;
}

ColumnTextNumbering::ColumnTextNumbering(std::vector<int> columns)
    : m_columns(std::move(columns)), m_keyed(m_columns.size())
{
}

std::int32_t ColumnTextNumbering::number(Keyed &keyed, std::string_view text)
{
    // Fast path: a text equal to the previous one returns without hashing, as for a long stretch
    // of one date in a sorted list.
    if (keyed.last >= 0 && keyed.texts[std::size_t(keyed.last)] == text)
        return keyed.last;
    auto it = keyed.ids.find(text);
    if (it == keyed.ids.end()) {
        // The map's transparent hash and equal_to<> let find take the string_view, so only a new
        // text costs a std::string copy. Numbers are dense in order of first appearance and always
        // equal the text's index in `texts`.
        it = keyed.ids.emplace(std::string(text), std::int32_t(keyed.texts.size())).first;
        keyed.texts.emplace_back(text);
    }
    keyed.last = it->second;
    return it->second;
}

void ColumnTextNumbering::numberEncodedRow(const char *encoded, int columnCount, std::vector<std::int32_t> &out)
{
    // The keyed columns' cells, found in one walk along the row; a column beyond the row is empty.
    const std::size_t first = out.size();
    // -1 marks keyed slots whose cells the walk below does not reach.
    out.resize(first + m_columns.size(), -1);
    // The walk stops after the highest keyed column, so cells after it are never read.
    const int lastKeyed = m_columns.empty() ? -1 : *std::max_element(m_columns.begin(), m_columns.end());
    const auto *p = reinterpret_cast<const unsigned char *>(encoded);
    for (int c = 0; c < columnCount && c <= lastKeyed; ++c) {
        const std::uint32_t length = row_store_detail::readLength(p);
        // A column listed twice fills each of its slots, each from its own Keyed table.
        for (std::size_t k = 0; k < m_columns.size(); ++k) {
            if (m_columns[k] == c)
                out[first + k] = number(m_keyed[k], std::string_view(reinterpret_cast<const char *>(p), length));
        }
        p += length;
    }
    // Slots still at -1 belong to columns beyond the row. Example: keyed columns {0, 5} on a
    // 3-cell row; the slot for 5 gets the number of the empty text.
    for (std::size_t k = 0; k < m_columns.size(); ++k) {
        if (out[first + k] < 0)
            out[first + k] = number(m_keyed[k], std::string_view());
    }
}

void ColumnTextNumbering::numberRow(const RowStore &rows, int row, std::vector<std::int32_t> &out)
{
    for (std::size_t k = 0; k < m_columns.size(); ++k) {
        const QByteArrayView cell = rows.cellUtf8(row, m_columns[k]);
        out.push_back(number(m_keyed[k], std::string_view(cell.data(), std::size_t(cell.size()))));
    }
}

ColumnTextIds ColumnTextNumbering::join(std::span<const Run> runs)
{
    ColumnTextIds joined;
    // No runs, or a first run without a numbering, yields an empty result whose rowCount() is 0.
    if (runs.empty() || !runs.front().numbering)
        return joined;
    // Slot k of every run is read as column k of the first numbering, so all numberings must key
    // the same columns in the same order.
    const std::vector<int> &columns = runs.front().numbering->columns();
    const std::size_t keyed = columns.size();
    std::vector<const ColumnTextNumbering *> numberings;
    for (const Run &run : runs) {
        // Each numbering is listed once, so texts shared by several runs of one numbering are
        // translated once.
        if (std::find(numberings.begin(), numberings.end(), run.numbering) == numberings.end())
            numberings.push_back(run.numbering);
    }
    // Where each run's rows begin.
    std::vector<std::size_t> runStart(runs.size() + 1, 0);
    for (std::size_t r = 0; r < runs.size(); ++r)
        runStart[r + 1] = runStart[r] + (keyed ? runs[r].ids.size() / keyed : 0);
    const std::size_t rows = runStart.back();

    for (std::size_t k = 0; k < keyed; ++k) {
        ColumnTextIds::Column out;
        out.column = columns[k];
        // Each numbering's numbers of this column in the common numbering. The keys look into the
        // numberings' own texts, which stay put meanwhile.
        std::unordered_map<std::string_view, std::int32_t> common;
        std::vector<std::vector<std::int32_t>> translate(numberings.size());
        for (std::size_t n = 0; n < numberings.size(); ++n) {
            const std::vector<std::string> &texts = numberings[n]->m_keyed[k].texts;
            translate[n].resize(texts.size());
            for (std::size_t t = 0; t < texts.size(); ++t) {
                // try_emplace keeps the first number a text got. The first numbering's texts are
                // all new, so its numbers map to themselves.
                const auto [it, added] = common.try_emplace(std::string_view(texts[t]), std::int32_t(out.texts.size()));
                if (added)
                    out.texts.push_back(texts[t]);
                translate[n][t] = it->second;
            }
        }
        // The runs' rows in the common numbering, runs side by side on several threads.
        out.idOfRow.resize(rows);
        // Runs are shared out among threads. Each run writes only its own slice starting at
        // runStart[r], so the threads never write the same rows.
        runInParts(runs.size(), partsFor(rows, 1 << 17), [&](int, std::size_t firstRun, std::size_t endRun) {
            for (std::size_t r = firstRun; r < endRun; ++r) {
                const Run &run = runs[r];
                const std::size_t n = std::size_t(std::find(numberings.begin(), numberings.end(), run.numbering) - numberings.begin());
                const std::vector<std::int32_t> &table = translate[n];
                std::int32_t *to = out.idOfRow.data() + runStart[r];
                // Stepping by `keyed` from k picks column k's number out of each row's group.
                for (std::size_t i = k; i < run.ids.size(); i += keyed)
                    *to++ = table[std::size_t(run.ids[i])];
            }
        });
        // The joined columns follow the order of columns(), which find and columns() then expose.
        joined.m_columns.push_back(std::move(out));
    }
    return joined;
}
