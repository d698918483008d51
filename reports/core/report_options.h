#pragma once

#include "reports/core/custom_columns.h"
#include "reports/core/report_table.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The title font as the font dialog gave it, kept as four texts: the family, the text colour (a
// ColourRef written as decimal text), bold ("1" or "0") and the size in points.
struct TitleFontTexts {
    QString name = QStringLiteral("宋体");
    QString colour = QStringLiteral("0");
    QString bold = QStringLiteral("0");
    QString size = QStringLiteral("18");

    bool operator==(const TitleFontTexts &) const = default;
};

// The background scheme of a report: mode 0 none, 1 the built-in colours, 2 custom row colours
// (header, odd rows, even rows), 3 custom column colours (header, odd columns, even columns).
struct ColourScheme {
    int mode = 0;
    std::array<ColourRef, 3> colours{0, 0, 0};

    bool operator==(const ColourScheme &) const = default;
};

constexpr ColourRef BuiltInHeaderColour = colourRef(222, 223, 206);
constexpr ColourRef BuiltInBodyColour = colourRef(239, 239, 222);

// The first element of a totals list.
inline const QString NoTotals = QStringLiteral("零");
inline const QString CountTotals = QStringLiteral("一");
inline const QString StatisticsTotals = QStringLiteral("二");

// What the print settings window hands to the report table.
struct ReportOptions {
    QString title;
    TitleFontTexts titleFont;
    QString date;
    // 0-based column indexes of the printed list, in list order.
    std::vector<int> columns;
    bool serialColumn = false;
    // 0 paginates by height.
    int rowsPerPage = 0;
    // 1 all lines, 2 outline, 3 row lines and a boxed header, 4 column lines, 0 none.
    int lineStyle = 1;
    int paper = -1;
    // 0 portrait, 1 landscape.
    int orientation = 1;
    // Tenths of a millimetre.
    int bodyFontSize = 30;
    // NoTotals, CountTotals, or StatisticsTotals followed by the titles of the columns to sum.
    QStringList totals{NoTotals};
    int pageNumberPosition = -1;
    ColourScheme colours;
    QString remark;
    CustomColumnList customColumns;

    bool operator==(const ReportOptions &) const = default;
};

// The state of the print settings window's controls, as plain values.
struct PrintChoices {
    enum class Totals { None, Count, Statistics };

    QString title;
    QString date;
    QString remark;
    QString fontSizeText = QStringLiteral("30");
    QString rowsPerPageText;
    int pageNumberPosition = -1; // 页号位置: -1 none, 0 to 6
    int paper = -1;              // 纸张: -1 none, 0 to 8
    // 类别4 (纵向) chosen: 0; 类别3 (横向): 1; neither: nothing.
    std::optional<int> orientation;
    int lineStyle = 1;
    Totals totals = Totals::None;
    // The checked items of 统计列表框, in list order.
    QStringList statisticsTitles;
    bool defaultColours = false;
    bool builtInColours = false;
    bool customRowColours = false;
    bool customColumnColours = false;
    // 标题颜色, 奇行色, 偶行色, 标题颜色1, 奇列色, 偶列色.
    std::array<ColourRef, 6> colours{White, White, White, White, White, White};
    bool serialColumn = false;
    bool saveSettings = true;
    std::vector<int> printedColumns;
    TitleFontTexts titleFont;

    bool operator==(const PrintChoices &) const = default;
};

// A typed decimal number ("12", "12.9", " 7 ") cut toward zero; nothing when the text is not
// one decimal number or its whole part does not fit an int.
std::optional<int> typedWholeNumber(const QString &text);

// Why the choices cannot be printed (the message to show, title "错误"), or an empty text:
// no printed column, statistics without a column to sum, a 字体大小 that is not a number from 1
// to 1000, a 每页行数 that is not a whole number from 0 up.
QString printChoicesProblem(const PrintChoices &choices);

// The ReportOptions of the window's choices. `listFontPointSize` is the printed list's font size,
// which gives the body font size when 字体大小 is empty (x 3.3, cut toward zero).
ReportOptions makeReportOptions(const PrintChoices &choices, double listFontPointSize,
                                const CustomColumnList &customColumns);

// The paper size in millimetres (width x height, portrait) of a 纸张 index from 1 to 8; nothing
// for 0 (the printer's default) and for no choice.
std::optional<std::pair<int, int>> reportPaperSize(int paper);
