#include "shell/core/lunar_tools.h"

#include "common/engine/table_file.h"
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
#include <cstdio>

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

// How many records a tool appends at a time (about 4 MiB of sales records).
constexpr int RecordsPerAppend = 4096;
// How many records it reads at a time: the more, the closer together the rows' records lie in the
// file and the fewer reads they take (about 15 MiB of sales records).
constexpr int RecordsPerRead = 16384;

// The record's 订单时间 (field 0 of 销售详细) as the sales list tells it (Record::dateTime, as the
// list's rows are built): every stored value is a date, an empty field day 0 of the file's dates
// (30 December 1899, which is also how the lunar 30th of the twelfth month of 1899 is stored);
// only a record that could not be read has none.
QDate recordDate(const Record &record)
{
    const QDateTime when = record.dateTime(0);
    return when.isValid() ? when.date() : QDate();
}

// A record as the tools write it into a table of `layout`: `date`, the texts 厂商地址 .. 备注 of
// `record` as they are stored (`copied` up to 备注; every field when `copied` is all of them),
// 系统编码 `code`; the fields not copied stay empty.
std::optional<NewRecord> toolRecord(const TableLayout &layout, const Record &record, int lastCopied,
                                    const std::optional<QDate> &date, int code)
{
    NewRecord made(layout);
    for (int field = 0; field <= lastCopied; ++field) {
        if (made.copy(field, record, field) != TableError::None)
            return std::nullopt;
    }
    if (date && made.set(0, QDateTime(*date, QTime(0, 0), Qt::UTC)) != TableError::None)
        return std::nullopt;
    if (made.set(layout.fieldIndex(fields::SystemCode), QString::number(code)) != TableError::None)
        return std::nullopt;
    return made;
}

// Records for one table, appended a few thousand at a time.
class RecordAppender {
public:
    explicit RecordAppender(RecordTable &table) : m_table(table) {}

    bool add(NewRecord record)
    {
        m_pending.push_back(std::move(record));
        return int(m_pending.size()) < RecordsPerAppend || flush();
    }
    bool flush()
    {
        const bool ok = m_table.appendRecords(m_pending) == TableError::None;
        m_pending.clear();
        return ok;
    }

private:
    RecordTable &m_table;
    std::vector<NewRecord> m_pending;
};

// Appends to `to` a copy of each of the records `numbers` of `from` (0: none) that `dateOf` gives
// a date for, with that date, numbered from `number` on; the others count in `skipped`. `step`
// follows every number. False when a read or a write failed.
bool appendCopies(RecordAppender &to, const TableLayout &layout, const RecordTable &from,
                  const std::vector<int> &numbers, const std::function<QDate(const QDate &)> &dateOf, int &number,
                  int &skipped, const std::function<void()> &step)
{
    const int lastCopied = layout.fieldIndex(fields::Remark);
    std::vector<int> wanted;
    for (std::size_t first = 0; first < numbers.size(); first += RecordsPerRead) {
        const std::size_t end = std::min(numbers.size(), first + RecordsPerRead);
        wanted.clear();
        for (std::size_t i = first; i < end; ++i) {
            if (numbers[i] > 0)
                wanted.push_back(numbers[i]);
        }
        const std::optional<std::vector<Record>> read = from.readRecords(wanted);
        if (!read)
            return false;
        auto next = read->begin();
        for (std::size_t i = first; i < end; ++i) {
            const Record *record = numbers[i] > 0 ? &*next++ : nullptr;
            const QDate date = record ? dateOf(recordDate(*record)) : QDate();
            if (!date.isValid()) {
                ++skipped;
            } else {
                std::optional<NewRecord> copy = toolRecord(layout, *record, lastCopied, date, number + 1);
                if (!copy || !to.add(std::move(*copy)))
                    return false;
                ++number;
            }
            if (step)
                step();
        }
    }
    return true;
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

// Writes the six tables of one year folder under temporary names inside it; 销售详细 receives the
// records `records` of `side`, numbered from 1. Gives the prepared files, or nothing (what was
// prepared is removed).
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
    RecordAppender sales(*opened.table);
    int number = 0;
    int skipped = 0;
    if (!appendCopies(sales, opened.table->layout(), side, records, [](const QDate &date) { return date; }, number,
                      skipped, step)
        || !sales.flush())
        return discard();
    opened.table.reset();
    return entries;
}

// The dates of the records of `side` (index n - 1 for record n) as the list tells them.
std::vector<QDate> recordDates(const RecordTable &side, const LunarProgress &progress)
{
    std::vector<QDate> dates;
    const int total = side.count();
    dates.reserve(std::size_t(total));
    side.scan(
        [&](int n, const Record &record) {
            dates.push_back(recordDate(record));
            if (progress)
                progress(n, total);
            return true;
        },
        ScanFields::only({0}));
    return dates;
}

// The years of `dates`, each once, in the order they first appear.
std::vector<int> yearsInOrder(const std::vector<QDate> &dates)
{
    std::vector<int> years;
    for (const QDate &date : dates) {
        if (date.isValid() && std::find(years.begin(), years.end(), date.year()) == years.end())
            years.push_back(date.year());
    }
    return years;
}

// The record numbers in the order the sales list shows `dates` after a complete load with the
// saved order `order` (sorted by the date column's text, by the list's own sort).
std::vector<int> listOrderOf(const std::vector<QDate> &dates, ListSortOrder order)
{
    std::vector<int> numbers(dates.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = int(i) + 1;
    if (order == ListSortOrder::None)
        return numbers;
    RowStore texts(1);
    for (const QDate &date : dates)
        texts.appendRow(QStringList{date.isValid() ? dateText(date) : QString()});
    std::vector<int> ordered;
    ordered.reserve(numbers.size());
    for (const int row : listSortOrder(texts, 0, SortByDateTime, order == ListSortOrder::Forward))
        ordered.push_back(numbers[std::size_t(row)]);
    return ordered;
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

QString lunarSideTableNewPath(const QString &sidePath)
{
    return sidePath + QStringLiteral(".lunar-new");
}

std::optional<LunarToolResult> convertSalesToLunar(const QString &sidePath, const RecordTable &sales,
                                                   const std::vector<int> &records, const LunarProgress &progress)
{
    // What a killed conversion left: its new side table, or the engine's temporary file of it.
    const QString newPath = lunarSideTableNewPath(sidePath);
    QFile::remove(newPath);
    removeLeftoverReplacements(newPath);

    std::optional<LunarSideTable> side = openLunarSideTable(sidePath);
    if (!side)
        return std::nullopt;
    LunarToolResult result;
    if (!side->table) {
        result.error = side->error;
        return result;
    }
    const auto failed = [&] {
        QFile::remove(newPath);
        result.error = lunar_texts::sideTableNotWritten();
        return result;
    };
    const TableLayout &layout = side->table->layout();
    if (RecordTable::create(newPath, emptyTableImage(layout), std::nullopt) != TableError::None)
        return failed();
    {
        RecordTable::OpenResult opened = RecordTable::open(newPath, QString());
        if (!opened.table)
            return failed();
        RecordAppender out(*opened.table);
        // The records there already, as they are but for their new numbers.
        int number = 0;
        bool copied = true;
        side->table->scan([&](int, const Record &record) {
            std::optional<NewRecord> copy = toolRecord(layout, record, int(layout.fields.size()) - 1, std::nullopt,
                                                       number + 1);
            copied = copy && out.add(std::move(*copy));
            number += copied ? 1 : 0;
            return copied;
        });
        if (!copied || number != side->table->count())
            return failed();
        const int total = int(records.size());
        int done = 0;
        const auto lunar = [](const QDate &date) {
            const std::optional<LunarDate> lunarDate = lunarDateOf(date);
            return lunarDate ? lunarDateAsStoredDate(*lunarDate) : QDate();
        };
        if (!appendCopies(out, layout, sales, records, lunar, number, result.skipped,
                          [&] {
                              if (progress)
                                  progress(++done, total);
                          })
            || !out.flush())
            return failed();
    }
    side->table.reset();
    // The new side table takes the old one's place in one step.
    if (std::rename(QFile::encodeName(newPath).constData(), QFile::encodeName(sidePath).constData()) != 0)
        return failed();
    syncFolderOf(sidePath);
    return result;
}

QStringList lunarYearFolderNames(const RecordTable &side, const LunarProgress &progress)
{
    QStringList names;
    for (const int year : yearsInOrder(recordDates(side, progress)))
        names.append(lunarYearFolderName(year));
    return names;
}

std::vector<int> recordsInListOrder(const RecordTable &table, ListSortOrder order)
{
    return listOrderOf(recordDates(table, {}), order);
}

LunarToolResult splitLunarSideTable(const RecordTable &side, const QString &dataRoot, ListSortOrder order,
                                    const LunarProgress &progress)
{
    LunarToolResult result;
    const std::vector<QDate> dates = recordDates(side, {});
    const std::vector<int> listed = listOrderOf(dates, order);
    // Each listed record's year.
    std::vector<int> years;
    years.reserve(listed.size());
    for (const int n : listed) {
        const QDate &date = dates[std::size_t(n - 1)];
        years.push_back(date.isValid() ? date.year() : 0);
        if (!date.isValid())
            ++result.skipped;
    }
    const std::vector<int> folderYears = yearsInOrder(dates);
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
