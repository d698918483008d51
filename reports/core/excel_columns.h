#pragma once

#include <QString>

// Which list a workbook is written from; the column formats depend on it.
enum class ExportedList { SalesList, PurchaseList, OtherList };

// The number formats of exported data cells: dates, text kept as typed, and the general format
// (numbers where the text is a number). Header cells always use ExcelGeneralFormat.
inline const QString ExcelDateFormat = QStringLiteral("yyyy-m-d");
inline const QString ExcelTextFormat = QStringLiteral("@");
inline const QString ExcelGeneralFormat = QStringLiteral("G/通用格式");

// The spreadsheet column letters of the 0-based column k: a..z, then aa, ab, ... (lower case).
QString excelColumnLetters(int column);

// The number format of the data cells of the list's 0-based `column`.
QString excelColumnFormat(ExportedList list, int column);
