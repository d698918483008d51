#include "shell/core/lunar_tools.h"

#include "common/lists/list_sort.h"
#include "common/lists/row_store.h"
#include "common/store/account_lock.h"
#include "common/store/table_catalog.h"
#include "common/text/date_text.h"
#include "shell/core/file_swap.h"
#include "shell/core/lunar_calendar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace lunar_texts {
QString conversionDone() { return QStringLiteral("操作完毕！"); }
QString splitDone() { return QStringLiteral("操作完成！"); }
QString sideTableUnreadable() { return QStringLiteral("无法打开农历数据表 1.edb，未做任何改动。"); }
QString sideTableNotSales() { return QStringLiteral("农历数据表 1.edb 不是销售详细表，未做任何改动。"); }
QString rowsSkipped(int count)
{
    return QStringLiteral("有 %1 条记录因找不到或日期无效而未复制。").arg(count);
}
QString yearFolderIsAccount(const QString &folderName)
{
    return QStringLiteral("文件夹“%1”是设有密码的账户，未被覆盖，拆分已停止。").arg(folderName);
}
QString yearFolderNotWritten(const QString &folderName)
{
    return QStringLiteral("写入文件夹“%1”失败，该文件夹保持原样，拆分已停止。").arg(folderName);
}
QString yearFolderInUse(const QString &folderName)
{
    return QStringLiteral("文件夹“%1”是正在使用中的账户，未被覆盖，拆分已停止。").arg(folderName);
}
QString sideTableNotWritten() { return QStringLiteral("写入农历数据表 1.edb 失败，操作未完成。"); }
} // namespace lunar_texts

namespace {

// The date field and the texts 厂商地址 .. 备注 are copied; the fields behind them stay empty.
std::vector<FieldValue> recordValues(const Record &record, const TableLayout &layout, const QDate &date)
{
    const int lastCopied = layout.fieldIndex(fields::Remark);
    std::vector<FieldValue> values;
    values.reserve(layout.fields.size());
    values.emplace_back(QDateTime(date, QTime(0, 0), Qt::UTC));
    for (int field = 1; field < int(layout.fields.size()); ++field)
        values.emplace_back(field <= lastCopied ? record.text(field) : QString());
    return values;
}

// The record's date; invalid for a record that is gone and for a date field that is empty or
// unreadable, which the engine reads as day 0 of its calendar (30 December 1899).
QDate recordDate(const Record &record)
{
    static const QDate noDate = dateTimeFromOleDate(0.0).date();
    const QDateTime when = record.isValid() ? record.dateTime(0) : QDateTime();
    return when.isValid() && when.date() != noDate ? when.date() : QDate();
}

TableError renumberSystemCodes(RecordTable &table)
{
    const int field = table.fieldIndex(fields::SystemCode);
    for (int n = 1; n <= table.count(); ++n) {
        if (const TableError error = table.writeField(n, field, QString::number(n)); error != TableError::None)
            return error;
    }
    return TableError::None;
}

// A folder that already holds a table with a password belongs to an account made at login, not
// to an earlier split.
bool holdsProtectedTable(const QString &folder)
{
    for (const TableId id : AllTables) {
        const QString path = folder + tableFileName(id);
        if (!QFileInfo::exists(path))
            continue;
        const RecordTable::OpenResult opened = RecordTable::open(path, QString(), RecordTable::Access::ReadOnly);
        if (opened.error == TableError::WrongPassword || (opened.table && opened.table->isProtected()))
            return true;
    }
    return false;
}

// Writes the six tables of one year folder under temporary names inside it; 销售详细 receives
// `records` of `side`. Gives the prepared files, or nothing (what was prepared is removed).
std::optional<std::vector<FileSwapEntry>> prepareYearTables(const QString &folder, const RecordTable &side,
                                                            const std::vector<int> &records,
                                                            const std::function<void()> &step)
{
    std::vector<FileSwapEntry> entries;
    const auto discard = [&entries] {
        for (const FileSwapEntry &entry : entries)
            QFile::remove(entry.newPath);
        return std::nullopt;
    };
    for (const TableId id : AllTables) {
        const QString name = tableFileName(id);
        const QString path = folder + name + fileSwapNewSuffix();
        if (RecordTable::create(path, emptyTableTemplate(id), std::nullopt) != TableError::None) {
            QFile::remove(path);
            return discard();
        }
        entries.push_back({path, name});
    }
    const QString salesPath = folder + tableFileName(TableId::SalesDetail) + fileSwapNewSuffix();
    RecordTable::OpenResult opened = RecordTable::open(salesPath, QString());
    if (!opened.table)
        return discard();
    RecordTable &sales = *opened.table;
    for (const int n : records) {
        const Record record = side.read(n);
        if (sales.append(recordValues(record, side.layout(), recordDate(record))) != TableError::None)
            return discard();
        step();
    }
    if (renumberSystemCodes(sales) != TableError::None)
        return discard();
    opened.table.reset();
    return entries;
}

// The years of the records of `side` with a valid date, each once, in the order they first appear.
std::vector<int> yearsInRecordOrder(const RecordTable &side, const LunarProgress &progress)
{
    std::vector<int> years;
    const int total = side.count();
    side.scan([&](int n, const Record &record) {
        const QDate date = recordDate(record);
        if (date.isValid() && std::find(years.begin(), years.end(), date.year()) == years.end())
            years.push_back(date.year());
        if (progress)
            progress(n, total);
        return true;
    });
    return years;
}

} // namespace

QString lunarYearFolderName(int year)
{
    return QString::number(year) + QStringLiteral("农历特殊数据库");
}

bool hasSalesDetailLayout(const TableLayout &layout)
{
    return hasTableFields(layout, TableId::SalesDetail);
}

std::optional<LunarSideTable> openLunarSideTable(const QString &path, RecordTable::Access access)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    LunarSideTable side;
    RecordTable::OpenResult opened = RecordTable::open(path, QString(), access);
    if (!opened.table || opened.table->isProtected())
        side.error = lunar_texts::sideTableUnreadable();
    else if (!hasSalesDetailLayout(opened.table->layout()))
        side.error = lunar_texts::sideTableNotSales();
    else
        side.table = std::move(opened.table);
    return side;
}

LunarToolResult appendSalesAsLunar(RecordTable &side, const RecordTable &sales, const QStringList &systemCodes,
                                   const LunarProgress &progress)
{
    LunarToolResult result;
    const int codeField = sales.fieldIndex(fields::SystemCode);
    const int total = int(systemCodes.size());
    for (int i = 0; i < total; ++i) {
        const int n = systemCodes[i].isEmpty() ? 0 : sales.findFirst(codeField, systemCodes[i]);
        const Record record = n > 0 ? sales.read(n) : Record();
        const std::optional<LunarDate> lunar = lunarDateOf(recordDate(record));
        const QDate stored = lunar ? lunarDateAsStoredDate(*lunar) : QDate();
        if (!stored.isValid()) {
            ++result.skipped;
        } else if (side.append(recordValues(record, sales.layout(), stored)) != TableError::None) {
            result.error = lunar_texts::sideTableNotWritten();
            return result;
        }
        if (progress)
            progress(i + 1, total);
    }
    if (renumberSystemCodes(side) != TableError::None)
        result.error = lunar_texts::sideTableNotWritten();
    return result;
}

QStringList lunarYearFolderNames(const RecordTable &side, const LunarProgress &progress)
{
    QStringList names;
    for (const int year : yearsInRecordOrder(side, progress))
        names.append(lunarYearFolderName(year));
    return names;
}

std::vector<int> recordsInListOrder(const RecordTable &table, ListSortOrder order)
{
    // The date column as the list shows it, sorted by the list's own sort.
    RowStore dates(1);
    std::vector<int> numbers;
    table.scan([&](int n, const Record &record) {
        const QDate date = recordDate(record);
        dates.appendRow(QStringList{date.isValid() ? dateText(date) : QString()});
        numbers.push_back(n);
        return true;
    });
    if (order == ListSortOrder::None)
        return numbers;
    std::vector<int> ordered;
    ordered.reserve(numbers.size());
    for (const int row : listSortOrder(dates, 0, SortByDateTime, order == ListSortOrder::Forward))
        ordered.push_back(numbers[std::size_t(row)]);
    return ordered;
}

LunarToolResult splitLunarSideTable(const RecordTable &side, const QString &dataRoot, ListSortOrder order,
                                    const LunarProgress &progress)
{
    LunarToolResult result;
    const std::vector<int> listed = recordsInListOrder(side, order);
    // Each listed record's year, once.
    std::vector<int> years;
    years.reserve(listed.size());
    for (const int n : listed) {
        const QDate date = recordDate(side.read(n));
        years.push_back(date.isValid() ? date.year() : 0);
        if (!date.isValid())
            ++result.skipped;
    }
    const std::vector<int> folderYears = yearsInRecordOrder(side, {});
    const int total = int(listed.size()) * int(folderYears.size());
    int done = 0;
    for (const int year : folderYears) {
        const QString name = lunarYearFolderName(year);
        const QString folder = dataRoot + name + QLatin1Char('/');
        // A ledger logged in to this folder (this one, too) holds its lock: its open tables would
        // go on writing into the files set aside.
        if (!QDir().mkpath(folder)) {
            result.error = lunar_texts::yearFolderNotWritten(name);
            return result;
        }
        const AccountLock::Result lock = AccountLock::acquire(folder);
        if (!lock.lock) {
            result.error = lock.refusal == AccountLock::Refusal::HeldElsewhere ? lunar_texts::yearFolderInUse(name)
                                                                                : lunar_texts::yearFolderNotWritten(name);
            return result;
        }
        // A split, restore or password change killed here before is settled first: its old files
        // go back where a swap was cut short, and what it left half made (new files, the engine's
        // temporaries, a half-written journal) is removed. A swap that cannot be settled keeps
        // the folder as it is.
        if (!recoverFileSwap(folder)) {
            result.error = lunar_texts::yearFolderNotWritten(name);
            return result;
        }
        if (holdsProtectedTable(folder)) {
            result.error = lunar_texts::yearFolderIsAccount(name);
            return result;
        }
        std::vector<int> records;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            if (years[i] == year)
                records.push_back(listed[i]);
        }
        const auto step = [&] {
            if (progress)
                progress(done, total);
        };
        // The rows of other years count too, as the list walks them all.
        done += int(listed.size() - records.size());
        step();
        std::optional<std::vector<FileSwapEntry>> prepared = prepareYearTables(folder, side, records, [&] {
            ++done;
            step();
        });
        if (!prepared || swapFiles(folder, *prepared) != SwapResult::Done) {
            if (prepared) {
                for (const FileSwapEntry &entry : *prepared)
                    QFile::remove(entry.newPath);
            }
            result.error = lunar_texts::yearFolderNotWritten(name);
            return result;
        }
        result.folders.append(name);
    }
    return result;
}
