#include "ledgers/core/list_filters.h"

#include "common/text/date_text.h"

#include <QByteArrayView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// True when some part of `cell`, cut at `separator`, has the bytes of `term`. UTF-8 never lets a
// character's bytes start inside another's, so cutting at the separator's bytes gives the same
// parts as cutting the text.
bool hasPart(QByteArrayView cell, QByteArrayView separator, QByteArrayView term)
{
    if (cell.isEmpty())
        return false;
    if (separator.isEmpty())
        return cell == term;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = cell.indexOf(separator, from);
        const qsizetype end = at < 0 ? cell.size() : at;
        if (cell.sliced(from, end - from) == term)
            return true;
        if (at < 0)
            return false;
        from = at + separator.size();
    }
}

// Rows judged by one thread before a pass is split: below this, starting threads costs more than
// it saves.
constexpr int RowsPerThread = 32768;
constexpr int MaxThreads = 8;
// How often the threads' common count is handed to the progress receiver.
constexpr auto ProgressInterval = std::chrono::milliseconds(20);

// One pass over `candidates` (row indexes of `rows`; all rows when null), keeping those that a
// judge accepts. makeJudge() gives a judge, a callable taking a row and returning whether it is
// kept, for each thread. A list small enough for one thread reports every row; a larger one is
// cut into consecutive parts judged side by side, and the calling thread reports their common
// count as it grows.
template <typename MakeJudge>
std::vector<int> onePass(const RowStore &rows, const std::vector<int> *candidates, int pass,
                         const RowFilterProgress &progress, MakeJudge &&makeJudge)
{
    const int total = candidates ? int(candidates->size()) : rows.rowCount();
    const auto rowAt = [candidates](int i) { return candidates ? (*candidates)[std::size_t(i)] : i; };
    const int cores = std::max(int(std::thread::hardware_concurrency()), 1);
    const int parts = std::clamp(total / RowsPerThread, 1, std::min(cores, MaxThreads));
    if (parts == 1) {
        auto keep = makeJudge();
        std::vector<int> kept;
        kept.reserve(std::size_t(total));
        for (int i = 0; i < total; ++i) {
            const int row = rowAt(i);
            if (keep(row))
                kept.push_back(row);
            if (progress)
                progress(pass, i + 1, total);
        }
        return kept;
    }

    std::vector<std::vector<int>> kept(static_cast<std::size_t>(parts));
    std::atomic<int> judged{0};
    std::mutex mutex;
    std::condition_variable finished;
    int partsLeft = parts;
    {
        std::vector<std::jthread> threads;
        threads.reserve(std::size_t(parts));
        for (int t = 0; t < parts; ++t) {
            const int first = int(qint64(total) * t / parts);
            const int end = int(qint64(total) * (t + 1) / parts);
            threads.emplace_back([&, first, end, out = &kept[std::size_t(t)]] {
                auto keep = makeJudge();
                out->reserve(std::size_t(end - first));
                constexpr int Block = 4096;
                for (int block = first; block < end; block += Block) {
                    const int blockEnd = std::min(block + Block, end);
                    for (int i = block; i < blockEnd; ++i) {
                        const int row = rowAt(i);
                        if (keep(row))
                            out->push_back(row);
                    }
                    judged.fetch_add(blockEnd - block, std::memory_order_relaxed);
                }
                std::lock_guard lock(mutex);
                if (--partsLeft == 0)
                    finished.notify_all();
            });
        }
        std::unique_lock lock(mutex);
        while (!finished.wait_for(lock, ProgressInterval, [&] { return partsLeft == 0; })) {
            if (progress) {
                lock.unlock();
                progress(pass, judged.load(std::memory_order_relaxed), total);
                lock.lock();
            }
        }
    } // joins
    if (progress)
        progress(pass, total, total);

    std::size_t size = 0;
    for (const auto &part : kept)
        size += part.size();
    std::vector<int> all;
    all.reserve(size);
    for (const auto &part : kept)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

ParsedFilterCode parseFilterCode(const QString &code)
{
    ParsedFilterCode parsed;
    if (code.isEmpty())
        return parsed;
    const QStringList words = code.split(QLatin1Char(' '));
    parsed.outcome = ParsedFilterCode::Outcome::Valid;
    switch (words.size()) {
    case 1:
        parsed.code = {FilterMode::FilterHasTerm, code, {}};
        break;
    case 2:
        if (words[0] == QLatin1String("not"))
            parsed.code = {FilterMode::FilterNot, words[1], {}};
        else
            parsed.code = {FilterMode::FilterHasTerm, code, {}};
        break;
    case 3:
        if (words[1] == QLatin1String("or"))
            parsed.code = {FilterMode::FilterOr, words[0], words[2]};
        else if (words[1] == QLatin1String("and"))
            parsed.code = {FilterMode::FilterAnd, words[0], words[2]};
        else
            parsed.outcome = ParsedFilterCode::Outcome::Malformed;
        break;
    default:
        parsed.outcome = ParsedFilterCode::Outcome::Malformed;
        break;
    }
    return parsed;
}

QString filterFormatMessage()
{
    return QStringLiteral("您输入的格式错误！");
}

QString filterFormatTitle()
{
    return QStringLiteral("抱歉");
}

QString filterPassText(FilterMode mode, int pass)
{
    if (mode == FilterMode::FilterOr || (mode == FilterMode::FilterAnd && pass == 2))
        return QStringLiteral("正在处理数据，请稍候...");
    return QStringLiteral("正在搜索内容，请稍候...");
}

QString dateFilterPassText()
{
    return QStringLiteral("正在处理，请稍候...");
}

QString dateFilterDoneText()
{
    return QStringLiteral("筛选指定时间操作完成！");
}

QString advancedFilterDoneText()
{
    return QStringLiteral("高级搜索操作完成！");
}

std::vector<int> filterRowsByCode(const RowStore &rows, int column, const QString &separator,
                                  const FilterCode &code, const RowFilterProgress &progress)
{
    const QByteArray sep = separator.toUtf8();
    const QByteArray x = code.x.toUtf8();
    const QByteArray y = code.y.toUtf8();
    // The judges only read: one serves every thread.
    const auto cellHas = [&](int row, const QByteArray &term) {
        return hasPart(rows.cellUtf8(row, column), sep, term);
    };
    const auto judge = [](auto keep) { return [keep] { return keep; }; };
    switch (code.mode) {
    case FilterMode::FilterHasTerm:
        return onePass(rows, nullptr, 1, progress, judge([&](int row) { return cellHas(row, x); }));
    case FilterMode::FilterNot:
        return onePass(rows, nullptr, 1, progress, judge([&](int row) { return !cellHas(row, x); }));
    case FilterMode::FilterOr:
        return onePass(rows, nullptr, 1, progress,
                       judge([&](int row) { return cellHas(row, x) || cellHas(row, y); }));
    case FilterMode::FilterAnd: {
        const std::vector<int> first =
            onePass(rows, nullptr, 1, progress, judge([&](int row) { return cellHas(row, x); }));
        return onePass(rows, &first, 2, progress, judge([&](int row) { return cellHas(row, y); }));
    }
    }
    return {};
}

QString dateBoundText(const QDateTime &value)
{
    QString text = dateText(value.date());
    const qsizetype day = text.indexOf(QStringLiteral("日"));
    if (day >= 0)
        text.truncate(day + 1);
    return text.trimmed();
}

std::vector<int> filterRowsByDate(const RowStore &rows, const QString &start, const QString &end,
                                  const RowFilterProgress &progress)
{
    // Lists hold runs of rows of one day; the verdict of the last date seen saves most parses.
    // Each thread keeps its own.
    return onePass(rows, nullptr, 1, progress, [&] {
        return [&rows, &start, &end, lastCell = QByteArray(), lastKept = true, haveLast = false](int row) mutable {
            const QByteArrayView cell = rows.cellUtf8(row, 0);
            if (haveLast && cell == QByteArrayView(lastCell))
                return lastKept;
            const QString date = QString::fromUtf8(cell);
            const bool beforeStart = compareDateTexts(start, date).result == 1;
            const bool afterEnd = !beforeStart && compareDateTexts(end, date).result == 0;
            lastCell = cell.toByteArray();
            lastKept = !beforeStart && !afterEnd;
            haveLast = true;
            return lastKept;
        };
    });
}

RowStore keptRows(const RowStore &rows, const std::vector<int> &keep)
{
    return rows.copyRows(keep);
}

bool keepOnlyRows(RowStore &rows, const std::vector<int> &keep)
{
    std::vector<int> leaving;
    leaving.reserve(std::size_t(rows.rowCount()) - std::min(keep.size(), std::size_t(rows.rowCount())));
    int next = 0;
    for (std::size_t i = 0; i < keep.size(); ++i) {
        if (keep[i] < next || keep[i] >= rows.rowCount())
            return false;
        for (; next < keep[i]; ++next)
            leaving.push_back(next);
        next = keep[i] + 1;
    }
    for (; next < rows.rowCount(); ++next)
        leaving.push_back(next);
    return rows.removeRowSet(leaving);
}
