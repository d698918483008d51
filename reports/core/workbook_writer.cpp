#include "reports/core/workbook_writer.h"

#include "common/engine/part_file.h"
#include "common/text/date_text.h"
#include "reports/core/excel_columns.h"
#include "reports/core/export_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The spreadsheet's limits on a sheet: rows (the header included) and one column's width.
constexpr int MaxSheetRows = 1048576;
constexpr double MaxColumnWidth = 255;
// Room around the widest text, in character units, so that it is not drawn against the border.
constexpr double ColumnPadding = 2;
// The spreadsheet's own number format "@" (text), by its built-in index.
constexpr uint8_t BuiltInTextFormat = 49;

QString reasonFor(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("无法创建文件（文件夹不存在、没有写入权限或磁盘已满）");
    case LXW_ERROR_CREATING_TMPFILE:
        return QStringLiteral("无法创建临时文件（文件夹没有写入权限或磁盘已满）");
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("行数超过了表格的上限（%1行）").arg(MaxSheetRows);
    default:
        break;
    }
    if (error >= LXW_ERROR_ZIP_FILE_OPERATION && error <= LXW_ERROR_ZIP_CLOSE)
        return QStringLiteral("写入文件失败（磁盘可能已满）");
    return QStringLiteral("写入文件失败：%1").arg(QString::fromUtf8(lxw_strerror(error)));
}

// Why a file could not be created in `folder`, from the errno of the attempt.
QString creationFailure(int error, const QString &folder)
{
    const QString where = QDir::toNativeSeparators(folder);
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有在文件夹“%1”中写入文件的权限").arg(where);
    case EROFS:
        return QStringLiteral("文件夹“%1”所在的磁盘只能读取，不能写入").arg(where);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("文件夹“%1”所在的磁盘已满").arg(where);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹“%1”不存在").arg(where);
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    default:
        return QStringLiteral("无法在文件夹“%1”中创建文件（%2）").arg(where, QString::fromLocal8Bit(std::strerror(error)));
    }
}

// A finished workbook is a zip archive; one cut short by a full disk does not open as one.
bool isSoundArchive(const QString &path)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CHECKCONS | ZIP_RDONLY, &error);
    if (!archive)
        return false;
    zip_discard(archive);
    return true;
}

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

std::optional<double> exportNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The rows of a sheet wait in a temporary file as XML until the workbook is closed, when they are
// deflated into the archive. Its compressed size is estimated from a few samples of that XML,
// compressed as the archive compresses them.
constexpr qint64 SampleBytes = 64 * 1024;

qint64 estimatedCompressedSize(FILE *rows)
{
    if (!rows || std::fflush(rows) != 0)
        return 0;
    const int fd = ::fileno(rows);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size <= 0)
        return 0;
    const qint64 size = info.st_size;
    qint64 sampled = 0;
    qint64 compressed = 0;
    QByteArray sample(SampleBytes, Qt::Uninitialized);
    QByteArray packed(qsizetype(compressBound(uLong(SampleBytes))), Qt::Uninitialized);
    for (const qint64 at : {qint64(0), size / 2, std::max<qint64>(0, size - SampleBytes)}) {
        const ssize_t got = ::pread(fd, sample.data(), std::size_t(SampleBytes), off_t(at));
        if (got <= 0)
            continue;
        uLongf packedSize = uLongf(packed.size());
        if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef *>(sample.constData()), uLong(got), Z_DEFAULT_COMPRESSION) != Z_OK)
            continue;
        sampled += got;
        compressed += qint64(packedSize);
    }
    return sampled > 0 ? qint64(double(size) * double(compressed) / double(sampled)) : size;
}

// Reports the share of the archive written while `close` runs: the temporary's size against
// the estimate, from a thread of its own, at most 99 % until the close is over.
template <typename Close>
auto whileWatchingSize(const QString &path, qint64 estimate, const std::function<void(double)> &saved, Close close)
{
    if (!saved || estimate <= 0)
        return close();
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread watcher([&] {
        const QByteArray name = QFile::encodeName(path);
        std::unique_lock lock(mutex);
        while (!wake.wait_for(lock, std::chrono::milliseconds(150), [&] { return done; })) {
            struct stat info {};
            if (::stat(name.constData(), &info) == 0)
                saved(std::min(0.99, double(info.st_size) / double(estimate)));
        }
    });
    const auto result = close();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_one();
    watcher.join();
    return result;
}

} // namespace

struct WorkbookWriter::Workbook {
    lxw_workbook *book = nullptr;
    lxw_worksheet *sheet = nullptr;
    std::vector<lxw_worksheet *> sheets; // every sheet added, for the size estimate
    lxw_format *text = nullptr;
    lxw_format *date = nullptr;
    QByteArray tempFolder; // must outlive the workbook
};

ExportCellKind exportCellKind(const QString &excelFormat)
{
    if (excelFormat == ExcelDateFormat)
        return ExportCellKind::Date;
    if (excelFormat == ExcelTextFormat)
        return ExportCellKind::Text;
    return ExportCellKind::General;
}

int exportTextWidth(QStringView text)
{
    int width = 0;
    for (char32_t c : text.toUcs4())
        width += isWide(c) ? 2 : 1;
    return width;
}

int WorkbookWriter::removeStaleParts(const QString &folder)
{
    return ::removeStaleParts(folder, isWorkbookPartName);
}

WorkbookWriter::WorkbookWriter(QString targetPath)
    : m_targetPath(std::move(targetPath))
{
    const QFileInfo target(m_targetPath);
    const QString folder = target.absolutePath();
    removeStaleParts(folder);
    m_book = std::make_unique<Workbook>();
    // The temporary is made and locked here, before anything is written to it, so that no other
    // writer takes it for a stale one; the spreadsheet library later writes into the same file.
    int error = 0;
    m_part = PartFile::create(
        [&] { return target.absoluteDir().filePath(workbookPartName(target.fileName(), QRandomGenerator::global()->generate())); },
        0666, error);
    if (!m_part.isOpen()) {
        fail(creationFailure(error, folder));
        return;
    }
    m_book->tempFolder = QFile::encodeName(target.absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_book->tempFolder.data();
    m_book->book = workbook_new_opt(QFile::encodeName(m_part.path()).constData(), &options);
    if (!m_book->book) {
        fail(reasonFor(LXW_ERROR_MEMORY_MALLOC_FAILED));
        return;
    }
    m_book->text = workbook_add_format(m_book->book);
    format_set_num_format_index(m_book->text, BuiltInTextFormat);
    m_book->date = workbook_add_format(m_book->book);
    format_set_num_format(m_book->date, ExcelDateFormat.toUtf8().constData());
}

WorkbookWriter::~WorkbookWriter()
{
    if (m_book && m_book->book)
        lxw_workbook_free(m_book->book);
}

bool WorkbookWriter::fail(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

bool WorkbookWriter::addSheet(const QString &name, const QStringList &headers, std::vector<ExportCellKind> kinds)
{
    if (!m_error.isEmpty() || !m_book || !m_book->book)
        return false;
    fitColumns();
    m_book->sheet = workbook_add_worksheet(m_book->book, name.toUtf8().constData());
    if (!m_book->sheet)
        return fail(QStringLiteral("无法创建工作表“%1”（名称无效、重复或无法创建临时文件）").arg(name));
    m_book->sheets.push_back(m_book->sheet);
    m_kinds = std::move(kinds);
    m_kinds.resize(std::size_t(headers.size()), ExportCellKind::General);
    m_widths.assign(std::size_t(headers.size()), 0);
    for (int column = 0; column < headers.size(); ++column) {
        const QByteArray header = headers[column].toUtf8();
        const lxw_error error = worksheet_write_string(m_book->sheet, 0, lxw_col_t(column), header.constData(), nullptr);
        if (error != LXW_NO_ERROR)
            return fail(reasonFor(error));
        m_widths[std::size_t(column)] = exportTextWidth(headers[column]);
    }
    m_nextRow = 1;
    return true;
}

bool WorkbookWriter::writeRow(std::span<const QString> cells)
{
    if (!m_error.isEmpty() || !m_book || !m_book->sheet)
        return false;
    if (m_nextRow >= MaxSheetRows)
        return fail(reasonFor(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
    const lxw_row_t row = lxw_row_t(m_nextRow++);
    const std::size_t columns = std::min(cells.size(), m_kinds.size());
    for (std::size_t column = 0; column < columns; ++column) {
        const QString &text = cells[column];
        if (text.isEmpty())
            continue;
        const lxw_col_t col = lxw_col_t(column);
        lxw_error error = LXW_NO_ERROR;
        int width = 0;
        switch (m_kinds[column]) {
        case ExportCellKind::Date: {
            const std::optional<QDate> day = parseDateText(text);
            if (day && day->year() >= 1900 && day->year() <= 9999) {
                lxw_datetime value{day->year(), day->month(), day->day(), 0, 0, 0};
                error = worksheet_write_datetime(m_book->sheet, row, col, &value, m_book->date);
                width = int(QStringLiteral("%1-%2-%3").arg(day->year()).arg(day->month()).arg(day->day()).size());
            } else {
                error = worksheet_write_string(m_book->sheet, row, col, text.toUtf8().constData(), m_book->date);
                width = exportTextWidth(text);
            }
            break;
        }
        case ExportCellKind::Text:
            error = worksheet_write_string(m_book->sheet, row, col, text.toUtf8().constData(), m_book->text);
            width = exportTextWidth(text);
            break;
        case ExportCellKind::General:
            if (const std::optional<double> number = exportNumber(text))
                error = worksheet_write_number(m_book->sheet, row, col, *number, nullptr);
            else
                error = worksheet_write_string(m_book->sheet, row, col, text.toUtf8().constData(), nullptr);
            width = exportTextWidth(text);
            break;
        }
        if (error != LXW_NO_ERROR)
            return fail(reasonFor(error));
        m_widths[column] = std::max(m_widths[column], double(width));
    }
    return true;
}

void WorkbookWriter::fitColumns()
{
    if (!m_book->sheet)
        return;
    for (std::size_t column = 0; column < m_widths.size(); ++column) {
        const double width = std::min(MaxColumnWidth, m_widths[column] + ColumnPadding);
        worksheet_set_column(m_book->sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
    }
    m_widths.clear();
}

bool WorkbookWriter::finish(const std::function<void(double)> &saved)
{
    if (!m_error.isEmpty())
        return false;
    if (!m_book || !m_book->book)
        return fail(reasonFor(LXW_ERROR_MEMORY_MALLOC_FAILED));
    fitColumns();
    qint64 estimate = 0;
    if (saved) {
        for (lxw_worksheet *sheet : m_book->sheets)
            estimate += estimatedCompressedSize(sheet->optimize_tmpfile);
    }
    const lxw_error error =
        whileWatchingSize(m_part.path(), estimate, saved, [this] { return workbook_close(m_book->book); });
    m_book->book = nullptr; // closed and freed, whatever the result
    m_book->sheet = nullptr;
    if (error != LXW_NO_ERROR)
        return fail(reasonFor(error));
    if (!isSoundArchive(m_part.path()) || ::fsync(m_part.descriptor()) != 0)
        return fail(reasonFor(LXW_ERROR_ZIP_FILE_OPERATION));
    if (!m_part.renameOver(m_targetPath))
        return fail(QStringLiteral("无法用新文件替换“%1”（文件可能正被其他程序使用）").arg(QFileInfo(m_targetPath).fileName()));
    if (saved)
        saved(1.0);
    return true;
}
