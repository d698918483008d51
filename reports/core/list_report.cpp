#include "reports/core/list_report.h"

#include "common/text/number_text.h"
#include "common/text/decimal_sum.h"
#include "reports/core/formula_evaluator.h"

#include <cmath>

namespace {

constexpr int DefaultFontSize = 40;    // the table's default letters: 4 mm
constexpr int DefaultRowHeight = 59;   // rows the layout gives no height of their own
constexpr int DefaultColumnWidth = 312; // computed columns
constexpr int SerialColumnWidth = 130;
constexpr int LineThickness = 1;
constexpr int HeaderRowHeight = DefaultFontSize * 16 / 10; // 64
constexpr int DataRowHeight = DefaultFontSize * 15 / 10;   // 60
constexpr int RemarkLastRowHeight = 150;
constexpr double PixelsToTenths = 3.3;

CellStyle blackLine()
{
    CellStyle style = reportDefaultStyle();
    style.background = Black;
    return style;
}

// The title's size in points as the font dialog gave it, in tenths of a millimetre.
int titleFontSize(const TitleFontTexts &font)
{
    bool ok = false;
    const int points = font.size.toInt(&ok);
    const int safePoints = ok && points > 0 ? std::min(points, 500) : 18;
    return std::max(1, safePoints * 254 / 72);
}

class ListReportBuilder {
public:
    ListReportBuilder(const ReportSource &source, const ReportOptions &options)
        : m_source(source)
        , m_options(options)
        , m_rowCount(source.rows ? source.rows->rowCount() : 0)
    {
        for (const int column : options.columns) {
            if (column >= 0 && column < int(source.columns.size()))
                m_printed.push_back(column);
        }
        m_serial = options.serialColumn ? 1 : 0;
        m_firstReportColumn = 1;
        m_firstPrinted = m_firstReportColumn + m_serial;
        m_firstComputed = m_firstPrinted + int(m_printed.size());
        m_rightLine = m_firstComputed + options.customColumns.size();
        m_reportColumns = m_rightLine - m_firstReportColumn;
        m_totalsMode = options.totals.value(0, NoTotals);
    }

    ReportTable build()
    {
        ReportTable table(m_rightLine + 1, reportDefaultStyle());
        m_table = &table;
        setColumnWidths();
        addTitleRows();
        addHeaderRow();
        addDataRows();
        addTotalsRow();
        applyLineStyle();
        applyColourScheme();
        addLineColumnsAndClosingRow();
        addRemark();
        table.setFixedRows(ListReportRows::FirstData);
        ReportPageSetup &page = table.pageSetup();
        page.paper = m_options.paper;
        page.orientation = m_options.orientation;
        page.rowsPerPage = m_options.rowsPerPage;
        page.pageNumberPosition = m_options.pageNumberPosition;
        return table;
    }

private:
    bool hasTotals() const { return m_totalsMode == CountTotals || m_totalsMode == StatisticsTotals; }
    int lastBodyRow() const { return ListReportRows::FirstData + m_rowCount - 1 + (hasTotals() ? 1 : 0); }

    void setColumnWidths()
    {
        ReportTable &t = *m_table;
        t.setColumnWidth(0, LineThickness);
        if (m_serial)
            t.setColumnWidth(m_firstReportColumn, SerialColumnWidth);
        for (std::size_t j = 0; j < m_printed.size(); ++j) {
            const int pixels = std::max(0, m_source.columns[std::size_t(m_printed[j])].widthPixels);
            t.setColumnWidth(m_firstPrinted + int(j), int(std::trunc(pixels * PixelsToTenths)));
        }
        for (int k = 0; k < m_options.customColumns.size(); ++k)
            t.setColumnWidth(m_firstComputed + k, DefaultColumnWidth);
        t.setColumnWidth(m_rightLine, LineThickness);
    }

    void addTitleRows()
    {
        ReportTable &t = *m_table;
        const int columns = t.columnCount();

        CellStyle title = reportDefaultStyle();
        title.fontName = m_options.titleFont.name;
        title.fontSize = titleFontSize(m_options.titleFont);
        title.textColour = ColourRef(m_options.titleFont.colour.toLongLong() & 0xFFFFFF);
        title.bold = m_options.titleFont.bold == u"1";
        QStringList titleTexts(columns);
        titleTexts[0] = m_options.title;
        // One and a half times the letters' height, like the body rows.
        t.appendRow(titleTexts, title.fontSize * 3 / 2, title);
        t.merge({ListReportRows::Title, 0, 1, columns});

        CellStyle date = reportDefaultStyle();
        date.alignment = CellAlignment::Right;
        date.bold = true;
        QStringList dateTexts(columns);
        dateTexts[0] = m_options.date;
        t.appendRow(dateTexts, DefaultRowHeight, date);
        t.merge({ListReportRows::Date, 0, 1, columns});

        t.appendRow(LineThickness, reportDefaultStyle());
        t.restyle(ListReportRows::TopLine, m_firstReportColumn, 1, m_reportColumns,
                  [](CellStyle &s) { s.background = Black; });
        t.merge({ListReportRows::TopLine, m_firstReportColumn, 1, m_reportColumns});
    }

    // The texts of the columns left of the computed ones, for formulas.
    QStringList leftHeaders() const
    {
        QStringList headers;
        if (m_serial)
            headers.append(QStringLiteral("序号"));
        for (const int column : m_printed)
            headers.append(m_source.columns[std::size_t(column)].title);
        return headers;
    }

    void addHeaderRow()
    {
        ReportTable &t = *m_table;
        QStringList texts(t.columnCount());
        const QStringList left = leftHeaders();
        for (int j = 0; j < left.size(); ++j)
            texts[m_firstReportColumn + j] = left[j];
        for (int k = 0; k < m_options.customColumns.size(); ++k)
            texts[m_firstComputed + k] = m_options.customColumns.at(k).title;
        CellStyle header = reportDefaultStyle();
        header.bold = true;
        header.fontSize = m_options.bodyFontSize;
        header.borders = BorderAll;
        t.appendRow(texts, HeaderRowHeight, header);
    }

    // The table columns whose sums the statistics row shows, a column once for each title that
    // names it.
    std::vector<int> summedColumns() const
    {
        std::vector<int> summed;
        if (m_totalsMode != StatisticsTotals)
            return summed;
        const QStringList headers = m_table->rowTexts(ListReportRows::Header);
        for (qsizetype i = 1; i < m_options.totals.size(); ++i) {
            for (int c = m_firstReportColumn; c < m_rightLine; ++c) {
                if (headers.value(c) == m_options.totals[i])
                    summed.push_back(c);
            }
        }
        return summed;
    }

    void addDataRows()
    {
        ReportTable &t = *m_table;
        const int columns = t.columnCount();
        const QStringList headers = leftHeaders();
        std::vector<FormulaSubstitution> formulas;
        for (const CustomColumn &column : m_options.customColumns.columns())
            formulas.emplace_back(column.formula, headers);
        // Sums are taken as the rows go by, from the texts the table receives.
        m_summed = summedColumns();
        m_sums.assign(std::size_t(columns), DecimalSum());
        std::vector<bool> summing(std::size_t(columns), false);
        for (const int c : m_summed)
            summing[std::size_t(c)] = true;

        // Each printed list column is decoded once per row, only when printed.
        std::vector<QString> listCells(m_source.columns.size());
        std::vector<bool> printed(m_source.columns.size(), false);
        for (const int column : m_printed)
            printed[std::size_t(column)] = true;

        QStringList left;
        CellStyle body = reportDefaultStyle();
        body.fontSize = m_options.bodyFontSize;
        const int first = t.rowCount();
        t.appendRows(m_rowCount, [&](int i) {
            QStringList texts(columns);
            left.clear();
            if (m_serial) {
                texts[m_firstReportColumn] = QString::number(i + 1);
                left.append(texts[m_firstReportColumn]);
            }
            m_source.rows->forEachCell(i, [&](int column, QByteArrayView utf8) {
                if (std::size_t(column) < printed.size() && printed[std::size_t(column)])
                    listCells[std::size_t(column)] = QString::fromUtf8(utf8);
            });
            for (std::size_t j = 0; j < m_printed.size(); ++j) {
                const QString &cell = listCells[std::size_t(m_printed[j])];
                texts[m_firstPrinted + int(j)] = cell;
                left.append(cell);
            }
            for (std::size_t k = 0; k < formulas.size(); ++k)
                texts[m_firstComputed + int(k)] = textFromNumber(evaluateFormula(formulas[k].apply(left)));
            for (int c = 0; c < columns; ++c) {
                if (summing[std::size_t(c)])
                    m_sums[std::size_t(c)].addText(texts[c]);
            }
            return texts;
        }, DataRowHeight, body);

        // Printed cells keep their list column's alignment; the rest stay centred.
        for (std::size_t j = 0; j < m_printed.size(); ++j) {
            const CellAlignment alignment = m_source.columns[std::size_t(m_printed[j])].alignment;
            t.restyle(first, m_firstPrinted + int(j), m_rowCount, 1, [&](CellStyle &s) { s.alignment = alignment; });
        }
    }

    void addTotalsRow()
    {
        if (!hasTotals())
            return;
        ReportTable &t = *m_table;
        const int row = t.rowCount();
        CellStyle totals = reportDefaultStyle();
        totals.fontSize = m_options.bodyFontSize;
        if (m_totalsMode == CountTotals) {
            QStringList texts(t.columnCount());
            texts[m_firstReportColumn] = QStringLiteral(" 合计共 ") + QString::number(m_rowCount) + QStringLiteral(" 条记录");
            totals.bold = true;
            t.appendRow(texts, HeaderRowHeight, totals);
            t.merge({row, m_firstReportColumn, 1, m_reportColumns});
            keepTotalsWithData(row);
            return;
        }

        QStringList texts(t.columnCount());
        texts[m_firstReportColumn] = QStringLiteral("统 计");
        for (const int c : m_summed)
            texts[c] = m_sums[std::size_t(c)].integerText();
        totals.bold = !m_summed.empty();
        t.appendRow(texts, DefaultRowHeight, totals);
        t.setPrintsWhole(row, true);
        keepTotalsWithData(row);
    }

    // A totals row never opens a page by itself (unless the list is empty).
    void keepTotalsWithData(int row)
    {
        m_table->setKeepWithPrevious(row, m_rowCount > 0);
    }

    void applyLineStyle()
    {
        ReportTable &t = *m_table;
        const int top = ListReportRows::Header;
        const int rows = lastBodyRow() - top + 1;
        const int left = m_firstReportColumn;
        const int columns = m_reportColumns;
        auto add = [&](int row, int column, int rowCount, int columnCount, quint8 border) {
            if (rowCount > 0 && columnCount > 0)
                t.restyle(row, column, rowCount, columnCount, [border](CellStyle &s) { s.borders |= border; });
        };
        auto rowLines = [&](int from, int count) {
            add(from, left, count - 1, columns, BorderBottom);
            add(from + 1, left, count - 1, columns, BorderTop);
        };
        auto columnLines = [&] {
            add(top, left, rows, columns - 1, BorderRight);
            add(top, left + 1, rows, columns - 1, BorderLeft);
        };
        auto outline = [&](int from, int count) {
            add(from, left, 1, columns, BorderTop);
            add(from + count - 1, left, 1, columns, BorderBottom);
            add(from, left, count, 1, BorderLeft);
            add(from, left + columns - 1, count, 1, BorderRight);
        };
        switch (m_options.lineStyle) {
        case 1:
            rowLines(top, rows);
            columnLines();
            break;
        case 2:
            outline(top, rows);
            break;
        case 3:
            rowLines(top, rows);
            outline(top, 1);
            break;
        case 4:
            columnLines();
            break;
        default:
            break;
        }
    }

    void applyColourScheme()
    {
        ReportTable &t = *m_table;
        const ColourScheme &scheme = m_options.colours;
        if (scheme.mode < 1 || scheme.mode > 3)
            return;
        const int header = ListReportRows::Header;
        const int first = ListReportRows::FirstData;
        const int totalsRow = hasTotals() ? lastBodyRow() : -1;
        auto paint = [&](int row, int column, int rows, int columns, ColourRef colour) {
            if (rows > 0 && columns > 0)
                t.restyle(row, column, rows, columns, [colour](CellStyle &s) { s.background = colour; });
        };
        const ColourRef headerColour = scheme.mode == 1 ? BuiltInHeaderColour : scheme.colours[0];
        paint(header, m_firstReportColumn, 1, m_reportColumns, headerColour);
        if (totalsRow >= 0)
            paint(totalsRow, m_firstReportColumn, 1, m_reportColumns, headerColour);
        if (scheme.mode == 1) {
            paint(first, m_firstReportColumn, m_rowCount, m_reportColumns, BuiltInBodyColour);
        } else if (scheme.mode == 2) {
            for (int i = 0; i < m_rowCount; ++i)
                paint(first + i, m_firstReportColumn, 1, m_reportColumns, i % 2 == 0 ? scheme.colours[1] : scheme.colours[2]);
        } else {
            for (int j = 0; j < m_reportColumns; ++j)
                paint(first, m_firstReportColumn + j, m_rowCount, 1, j % 2 == 0 ? scheme.colours[1] : scheme.colours[2]);
        }
    }

    void addLineColumnsAndClosingRow()
    {
        ReportTable &t = *m_table;
        const int top = ListReportRows::Header;
        const int rows = lastBodyRow() - top + 1;
        for (const int column : {0, m_rightLine})
            t.restyle(top, column, rows, 1, [](CellStyle &s) { s.background = Black; });
        t.appendRow(LineThickness, blackLine());
        t.setKeepWithPrevious(t.rowCount() - 1, true);
    }

    void addRemark()
    {
        if (m_options.remark.isEmpty())
            return;
        ReportTable &t = *m_table;
        const int row = t.rowCount();
        CellStyle remark = reportDefaultStyle();
        remark.fontSize = m_options.bodyFontSize;
        remark.alignment = CellAlignment::TopLeft;
        QStringList texts(t.columnCount());
        texts[0] = m_options.remark;
        t.appendRow(texts, DefaultRowHeight, remark);
        t.appendRow(DefaultRowHeight, remark);
        t.appendRow(RemarkLastRowHeight, remark);
        t.merge({row, 0, 3, t.columnCount() - 1});
        for (int r = row; r < t.rowCount(); ++r)
            t.setCountsPerPage(r, false);
    }

    const ReportSource &m_source;
    const ReportOptions &m_options;
    const int m_rowCount;
    std::vector<int> m_printed;
    int m_serial = 0;
    int m_firstReportColumn = 1;
    int m_firstPrinted = 1;
    int m_firstComputed = 1;
    int m_rightLine = 1;
    int m_reportColumns = 0;
    QString m_totalsMode;
    ReportTable *m_table = nullptr;
    std::vector<int> m_summed;
    std::vector<DecimalSum> m_sums; // by table column

};

} // namespace

CellStyle reportDefaultStyle()
{
    CellStyle style;
    style.fontName = QStringLiteral("宋体");
    style.fontSize = DefaultFontSize;
    return style;
}

ReportTable buildListReport(const ReportSource &source, const ReportOptions &options)
{
    return ListReportBuilder(source, options).build();
}
