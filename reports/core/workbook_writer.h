#pragma once

#include "common/engine/part_file.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <span>
#include <vector>

// How a data cell is written: a date cell ("yyyy-m-d"), text kept as typed ("@"), or the general
// format, in which a text that is a number becomes a number cell.
enum class ExportCellKind { General, Text, Date };

ExportCellKind exportCellKind(const QString &excelFormat);

// Writes one .xlsx workbook, sheet after sheet and row after row (the workbook's memory stays
// flat however many rows are written: each row goes to a temporary file at once).
//
// The workbook is built under a temporary name in the target's folder (workbookPartName) and
// renamed over the target only by finish(), after it was written completely and reads back as a
// sound archive; an earlier file of the same name survives every failure. The temporary file is
// a PartFile, held locked while its writer lives. A writer that was killed leaves it behind: each
// new writer first removes the temporaries of that form in its folder that nobody holds. Column
// widths are fitted to the texts written (header
// included, CJK characters counting double).
//
// Not thread-safe; meant for one worker thread.
class WorkbookWriter {
public:
    explicit WorkbookWriter(QString targetPath);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;

    // Starts the next sheet with its header row; `kinds` gives each column's data-cell kind.
    bool addSheet(const QString &name, const QStringList &headers, std::vector<ExportCellKind> kinds);
    // The next data row of the current sheet; one text per column.
    bool writeRow(std::span<const QString> cells);
    // Closes the workbook and moves it into place. False (see error()) when anything failed.
    // Packing the rows into the archive is the longest step of a large workbook: `saved`, when
    // given, gets the estimated share of it done (0 to 1, 1 only at the end), from another thread
    // about every 150 ms.
    bool finish(const std::function<void(double)> &saved = {});

    // Why the last call failed, for the user.
    const QString &error() const { return m_error; }

    // Removes the stale temporaries of killed writers from `folder` (see above); returns how
    // many went.
    static int removeStaleParts(const QString &folder);

private:
    struct Workbook;
    bool fail(const QString &reason);
    void fitColumns();

    QString m_targetPath;
    PartFile m_part;
    std::unique_ptr<Workbook> m_book;
    std::vector<ExportCellKind> m_kinds;
    std::vector<double> m_widths;
    int m_nextRow = 0;
    QString m_error;
};

// The width of a text in the spreadsheet's character units: characters of the wide East Asian
// scripts count 2, every other character 1.
int exportTextWidth(QStringView text);
