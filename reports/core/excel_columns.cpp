#include "reports/core/excel_columns.h"

#include <algorithm>
#include <array>

QString excelColumnLetters(int column)
{
    // Bijective base 26: a = 0, z = 25, aa = 26.
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'a' + (n - 1) % 26));
    return letters;
}

QString excelColumnFormat(ExportedList list, int column)
{
    // 厂商地址, 配送物品 and the remark-like columns are text; the date column is a date.
    static constexpr std::array salesText{1, 2, 43, 44, 45, 46};
    static constexpr std::array purchaseText{1, 2, 7, 8, 9, 10};
    switch (list) {
    case ExportedList::SalesList:
        if (column == 0)
            return ExcelDateFormat;
        if (std::find(salesText.begin(), salesText.end(), column) != salesText.end())
            return ExcelTextFormat;
        return ExcelGeneralFormat;
    case ExportedList::PurchaseList:
        if (column == 0)
            return ExcelDateFormat;
        if (std::find(purchaseText.begin(), purchaseText.end(), column) != purchaseText.end())
            return ExcelTextFormat;
        return ExcelGeneralFormat;
    case ExportedList::OtherList:
        break;
    }
    return ExcelGeneralFormat;
}
