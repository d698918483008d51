#pragma once

#include <QString>
#include <QStringList>

// What the file-name box of an export accepts. On success `fileName` is the name the workbook is
// saved under: the typed name with ".xlsx" appended unless it already ends in exactly ".xlsx".
struct ExportFileName {
    QString fileName;
    QString error; // a message for the "提示" box; empty when the name is usable
    bool ok() const { return error.isEmpty(); }
};

// A name made only of blanks counts as empty. Names are plain file names: no folder separators,
// none of the characters Windows forbids (\ / : * ? " < > |), no control characters, not "." or
// "..", and at most 255 bytes once ".xlsx" is added.
ExportFileName checkExportFileName(const QString &typed);

// The folder the exports write into (the user's documents folder).
QString exportFolder();

// Sheet names for `wanted`, in order: at most 31 characters, none of []:*?/\ (each becomes "_"),
// no apostrophe at either end, never empty ("空白"), and unique without regard to letter case (a
// repeat gets " (2)", " (3)", ... within the 31 characters).
QStringList uniqueSheetNames(const QStringList &wanted);
