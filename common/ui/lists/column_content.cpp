#include "common/ui/lists/column_content.h"

#include "common/ui/lists/text_widths.h"

#include <QGuiApplication>

#include <algorithm>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace {

// Below this many rows one thread is quicker than starting more.
constexpr int RowsPerThread = 50000;
constexpr int MaxThreads = 8;
// Texts within this many pixels of the widest are handed on as well: the view measures them
// with its own rounding.
constexpr qreal TieMargin = 1.0;

// The distinct texts of each column of some rows. A text is keyed by its bytes, with every digit
// made '0' when digits are folded; the first text seen stands for its key. The views point into
// the store.
class DistinctTexts {
public:
    DistinctTexts(int columns, bool foldDigits)
        : m_foldDigits(foldDigits), m_columns(std::size_t(std::max(columns, 0)))
    {
    }

    void addRows(const RowStore &rows, int first, int last)
    {
        const int columns = std::min(rows.columnCount(), int(m_columns.size()));
        for (int r = first; r <= last; ++r) {
            rows.forEachCell(r, [&](int c, QByteArrayView utf8) {
                if (c >= columns || utf8.isEmpty())
                    return;
                Column &column = m_columns[std::size_t(c)];
                column.hasText = true;
                // Neighbouring rows often share a key (a unit, a day, a party): one compare
                // instead of a copy and a hash lookup.
                if (isKeyOf(utf8, column.previousKey))
                    return;
                keyOf(utf8);
                if (column.texts.find(m_key) == column.texts.end())
                    column.texts.emplace(m_key, utf8);
                column.previousKey = m_key;
            });
        }
    }

    void merge(const DistinctTexts &other)
    {
        for (std::size_t c = 0; c < m_columns.size() && c < other.m_columns.size(); ++c) {
            m_columns[c].hasText = m_columns[c].hasText || other.m_columns[c].hasText;
            for (const auto &[key, text] : other.m_columns[c].texts)
                m_columns[c].texts.emplace(key, text);
        }
    }

    int columnCount() const { return int(m_columns.size()); }
    bool hasText(int c) const { return m_columns[std::size_t(c)].hasText; }
    const std::unordered_map<std::string, QByteArrayView> &texts(int c) const { return m_columns[std::size_t(c)].texts; }

private:
    struct Column {
        bool hasText = false;
        std::unordered_map<std::string, QByteArrayView> texts;
        std::string previousKey; // the key of the last cell added, which `texts` holds
    };

    char folded(char c) const { return m_foldDigits && c >= '1' && c <= '9' ? '0' : c; }

    // Whether `key` is the key of `utf8`.
    bool isKeyOf(QByteArrayView utf8, const std::string &key) const
    {
        if (std::size_t(utf8.size()) != key.size())
            return false;
        for (std::size_t i = 0; i < key.size(); ++i) {
            if (folded(utf8[qsizetype(i)]) != key[i])
                return false;
        }
        return true;
    }

    // Into m_key, reused so that a lookup allocates nothing.
    void keyOf(QByteArrayView utf8)
    {
        m_key.assign(utf8.data(), std::size_t(utf8.size()));
        if (m_foldDigits) {
            for (char &c : m_key) {
                if (c >= '1' && c <= '9')
                    c = '0';
            }
        }
    }

    bool m_foldDigits;
    std::string m_key;
    std::vector<Column> m_columns;
};

DistinctTexts collectDistinctTexts(const RowStore &rows, bool foldDigits)
{
    const int n = rows.rowCount();
    const int cores = std::max(int(std::thread::hardware_concurrency()), 1);
    const int threads = std::clamp(n / RowsPerThread, 1, std::min(cores, MaxThreads));
    std::vector<DistinctTexts> parts(std::size_t(threads), DistinctTexts(rows.columnCount(), foldDigits));
    if (threads == 1) {
        parts[0].addRows(rows, 0, n - 1);
    } else {
        // Reading a store from several threads is safe while nobody changes it.
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t) {
            const int first = int(qint64(n) * t / threads);
            const int last = int(qint64(n) * (t + 1) / threads) - 1;
            workers.emplace_back([&rows, &part = parts[std::size_t(t)], first, last] { part.addRows(rows, first, last); });
        }
    }
    for (int t = 1; t < threads; ++t)
        parts[0].merge(parts[std::size_t(t)]);
    return std::move(parts[0]);
}

// The widest texts of one column: laid out in the order of their upper bounds, until no text
// left can beat the widest one laid out.
QStringList widestTexts(const std::unordered_map<std::string, QByteArrayView> &texts, TextWidths &widths)
{
    struct Candidate {
        qreal bound;
        QByteArrayView utf8;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(texts.size());
    for (const auto &[key, utf8] : texts)
        candidates.push_back({TextWidths::upperBound(widths.characterSum(utf8)), utf8});
    std::sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        // Equal bounds in byte order, so that ties come out the same on every run.
        return a.bound > b.bound
               || (a.bound == b.bound
                   && std::string_view(a.utf8.data(), std::size_t(a.utf8.size()))
                          < std::string_view(b.utf8.data(), std::size_t(b.utf8.size())));
    });

    struct Measured {
        qreal width;
        QString text;
    };
    std::vector<Measured> measured;
    qreal best = -1;
    for (const Candidate &candidate : candidates) {
        if (candidate.bound < best - TieMargin)
            break;
        const QString text = QString::fromUtf8(candidate.utf8);
        const qreal width = widths.width(text);
        best = std::max(best, width);
        measured.push_back({width, text});
    }
    std::stable_sort(measured.begin(), measured.end(), [](const Measured &a, const Measured &b) { return a.width > b.width; });
    QStringList widest;
    for (const Measured &m : measured) {
        if (m.width < best - TieMargin || widest.size() >= 4)
            break;
        widest.append(m.text);
    }
    return widest;
}

} // namespace

ColumnContent measureColumnContent(const RowStore &rows, const QFont &font)
{
    TextWidths widths(font);
    const DistinctTexts distinct = collectDistinctTexts(rows, widths.digitsAreUniform());
    ColumnContent content;
    content.hasText.reserve(std::size_t(distinct.columnCount()));
    content.widest.reserve(std::size_t(distinct.columnCount()));
    for (int c = 0; c < distinct.columnCount(); ++c) {
        content.hasText.push_back(distinct.hasText(c));
        content.widest.push_back(widestTexts(distinct.texts(c), widths));
    }
    return content;
}

ColumnContent measureColumnContent(const RowStore &rows)
{
    // The application font is guarded by Qt for reading from any thread.
    return measureColumnContent(rows, QGuiApplication::font());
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
