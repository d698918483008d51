#pragma once

#include "common/engine/record_table.h"
#include "common/store/account_settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The two hidden lunar-calendar tools, without widgets: copying sales records into the side table
// 1.edb with their dates re-dated to the lunar calendar, and splitting the side table into one
// account folder per lunar year ("<year>农历特殊数据库" under the data root, six clear tables, the
// records of that year in 销售详细.edb numbered 1..n).
//
// Thread rules: meant for the job runner; the tables passed in must not be written by anyone else
// meanwhile.

namespace lunar_texts {
QString conversionDone();                   // "操作完毕！"
QString splitDone();                        // "操作完成！"
QString sideTableUnreadable();              // 1.edb cannot be opened
QString sideTableNotSales();                // 1.edb has another layout than 销售详细
QString rowsSkipped(int count);             // rows / records left out (gone, or no valid date)
QString yearFolderIsAccount(const QString &folderName);
QString yearFolderNotWritten(const QString &folderName);
QString yearFolderInUse(const QString &folderName);
QString sideTableNotWritten();
} // namespace lunar_texts

// "<year>农历特殊数据库".
QString lunarYearFolderName(int year);

// Step reports: `step` of `total`.
using LunarProgress = std::function<void(int step, int total)>;

// The side table opened without password. Nothing when the file does not exist (the tools then do
// nothing at all); otherwise the table, or the message why it cannot serve: it does not open
// (foreign, damaged, protected), or its fields are not those of 销售详细.
struct LunarSideTable {
    std::unique_ptr<RecordTable> table;
    QString error;
};
std::optional<LunarSideTable> openLunarSideTable(const QString &path,
                                                 RecordTable::Access access = RecordTable::Access::ReadWrite);

// Whether `layout` has the fields of 销售详细, in its order, with its types and widths.
bool hasSalesDetailLayout(const TableLayout &layout);

struct LunarToolResult {
    int skipped = 0;     // rows or records left out
    QStringList folders; // the split: the year folders written, in the order their years appeared
    QString error;       // empty when it went through
};

// Copies into the side table at `sidePath` the records `records` of `sales` (the records behind
// the sales list's rows, in list order; 0 for a row without one), each re-dated to its lunar date
// (lunarDateAsStoredDate) with 读取方式 empty, behind the records already there; then every record,
// the older ones too, carries its record number as 系统编码. A row without a record, or whose date
// has no lunar date, is left out and counted. The new side table is written beside the old one
// and takes its place in one rename, so that a kill leaves the old one or the new one; what a
// killed conversion left beside it is removed first. Nothing when the side table does not exist.
std::optional<LunarToolResult> convertSalesToLunar(const QString &sidePath, const RecordTable &sales,
                                                   const std::vector<int> &records,
                                                   const LunarProgress &progress = {});

// The file a conversion writes beside the side table before it takes the side table's place.
QString lunarSideTableNewPath(const QString &sidePath);

// The year folder names of the records of `side`, in the order their years first appear.
QStringList lunarYearFolderNames(const RecordTable &side, const LunarProgress &progress = {});

// The record numbers (from 1) of `table` in the order the sales list shows them after a complete
// load with the saved order `order` (sorted by the date column's text).
std::vector<int> recordsInListOrder(const RecordTable &table, ListSortOrder order);

// Writes one folder per year of `side` under `dataRoot` (ending in "/"): six empty clear tables
// from their templates, 销售详细.edb filled with that year's records in list order and numbered.
// Each folder's six files are prepared under temporary names and swapped in all together, so a
// failure leaves the folder as it was; what an earlier split killed in that folder left behind is
// settled first (recoverFileSwap). A folder whose tables carry a password is an account of
// someone's, and one that a ledger is logged in to (its account lock is held) is in use: neither
// is written, the split stops there with a message. Progress counts records x folders.
LunarToolResult splitLunarSideTable(const RecordTable &side, const QString &dataRoot, ListSortOrder order,
                                    const LunarProgress &progress = {});
