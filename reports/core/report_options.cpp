#include "reports/core/report_options.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

constexpr int LargestBodyFontSize = 1000; // tenths of a millimetre: letters 10 cm high

} // namespace

std::optional<int> typedWholeNumber(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    const double value = std::trunc(trimmed.toDouble());
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(value);
}

QString printChoicesProblem(const PrintChoices &choices)
{
    if (choices.printedColumns.empty())
        return QStringLiteral("没有选择要进行打印的列！");
    if (choices.totals == PrintChoices::Totals::Statistics && choices.statisticsTitles.isEmpty())
        return QStringLiteral("没有选择要进行统计的列！");
    if (!choices.fontSizeText.trimmed().isEmpty()) {
        const std::optional<int> size = typedWholeNumber(choices.fontSizeText);
        if (!size || *size < 1 || *size > LargestBodyFontSize)
            return QStringLiteral("字体大小填写错误，请填写1到1000之间的数字，或者留空！");
    }
    if (!choices.rowsPerPageText.trimmed().isEmpty()) {
        const std::optional<int> rows = typedWholeNumber(choices.rowsPerPageText);
        if (!rows || *rows < 0)
            return QStringLiteral("每页行数填写错误，请填写不小于0的整数，或者留空！");
    }
    return {};
}

ReportOptions makeReportOptions(const PrintChoices &choices, double listFontPointSize,
                                const CustomColumnList &customColumns)
{
    ReportOptions options;
    options.title = choices.title;
    options.titleFont = choices.titleFont;
    options.date = choices.date;
    options.columns = choices.printedColumns;
    options.serialColumn = choices.serialColumn;
    options.rowsPerPage = std::max(0, typedWholeNumber(choices.rowsPerPageText).value_or(0));
    options.lineStyle = choices.lineStyle;
    options.paper = choices.paper;
    options.orientation = choices.orientation == 0 ? 0 : 1;

    const std::optional<int> typedSize = typedWholeNumber(choices.fontSizeText);
    if (typedSize && *typedSize >= 1)
        options.bodyFontSize = std::min(*typedSize, LargestBodyFontSize);
    else
        options.bodyFontSize = std::max(1, int(std::trunc(listFontPointSize * 3.3)));

    switch (choices.totals) {
    case PrintChoices::Totals::None:
        options.totals = QStringList{NoTotals};
        break;
    case PrintChoices::Totals::Count:
        options.totals = QStringList{CountTotals};
        break;
    case PrintChoices::Totals::Statistics:
        options.totals = QStringList{StatisticsTotals} + choices.statisticsTitles;
        break;
    }

    options.pageNumberPosition = choices.pageNumberPosition;
    if (choices.defaultColours)
        options.colours = ColourScheme{};
    else if (choices.builtInColours)
        options.colours = ColourScheme{1, {BuiltInHeaderColour, BuiltInBodyColour, 0}};
    else if (choices.customRowColours)
        options.colours = ColourScheme{2, {choices.colours[0], choices.colours[1], choices.colours[2]}};
    else if (choices.customColumnColours)
        options.colours = ColourScheme{3, {choices.colours[3], choices.colours[4], choices.colours[5]}};
    options.remark = choices.remark;
    options.customColumns = customColumns;
    return options;
}

std::optional<std::pair<int, int>> reportPaperSize(int paper)
{
    static constexpr std::pair<int, int> sizes[] = {
        {297, 420}, // A3纸
        {210, 297}, // A4纸
        {148, 210}, // A5纸
        {250, 354}, // B4纸
        {182, 257}, // B5纸
        {215, 275}, // 四开
        {146, 215}, // 十六开
        {97, 151},  // 三十二开
    };
    if (paper < 1 || paper > 8)
        return std::nullopt;
    return sizes[paper - 1];
}
