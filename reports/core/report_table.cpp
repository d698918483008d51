#include "reports/core/report_table.h"

#include <limits>

ReportTable::ReportTable(int columnCount, const CellStyle &defaultStyle)
    : m_texts(columnCount)
    , m_columnWidths(std::size_t(std::max(columnCount, 0)), 312)
{
    m_palette.push_back(defaultStyle);
}

void ReportTable::appendRow(const QStringList &texts, int height, const CellStyle &style)
{
    appendRows(1, [&](int) { return texts; }, height, style);
}

const CellStyle &ReportTable::style(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return m_palette.front();
    return m_palette[m_cellStyles[cellIndex(row, column)]];
}

void ReportTable::setStyle(int row, int column, const CellStyle &style)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    m_cellStyles[cellIndex(row, column)] = intern(style);
}

int ReportTable::totalWidth() const
{
    int width = 0;
    for (const int w : m_columnWidths)
        width += w;
    return width;
}

std::optional<CellSpan> ReportTable::spanAt(int row, int column) const
{
    for (const CellSpan &span : m_spans) {
        if (span.contains(row, column))
            return span;
    }
    return std::nullopt;
}

quint16 ReportTable::intern(const CellStyle &style)
{
    for (std::size_t i = 0; i < m_palette.size(); ++i) {
        if (m_palette[i] == style)
            return quint16(i);
    }
    if (m_palette.size() > std::numeric_limits<quint16>::max())
        return 0;
    m_palette.push_back(style);
    return quint16(m_palette.size() - 1);
}
