#include "common/ui/lists/column_content.h"

#include "common/ui/lists/text_widths.h"

#include <QGuiApplication>

#include <algorithm>
#include <string_view>

namespace {

// Texts within this many pixels of the widest are handed on as well: the view measures them
// with its own rounding.
constexpr qreal TieMargin = 1.0;

// The widest texts of one column: laid out in the order of their upper bounds, until no text
// left can beat the widest one laid out.
QStringList widestTexts(const ColumnCensus &census, int column, TextWidths &widths)
{
    struct Candidate {
        qreal bound;
        QByteArrayView utf8;
    };
    std::vector<Candidate> candidates;
    census.forEachText(column, [&](QByteArrayView utf8, std::int64_t) {
        candidates.push_back({TextWidths::upperBound(widths.characterSum(utf8)), utf8});
    });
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

bool censusFoldsDigits(const QFont &font)
{
    return TextWidths(font).digitsAreUniform();
}

ColumnContent measureColumnContent(const ColumnCensus &census, const QFont &font)
{
    TextWidths widths(font);
    ColumnContent content;
    content.hasText.reserve(std::size_t(census.columnCount()));
    content.widest.reserve(std::size_t(census.columnCount()));
    for (int c = 0; c < census.columnCount(); ++c) {
        content.hasText.push_back(census.hasText(c));
        content.widest.push_back(widestTexts(census, c, widths));
    }
    return content;
}

ColumnContent measureColumnContent(const RowStore &rows, const QFont &font)
{
    return measureColumnContent(ColumnCensus::ofRows(rows, censusFoldsDigits(font)), font);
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
