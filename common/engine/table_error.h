#pragma once

#include <QString>

// What went wrong with a table. Callers map these to the messages their screens show.
enum class TableError {
    None,
    FileMissing,     // no file at the path
    WrongPassword,   // the file is protected and the password does not match
    NotATable,       // the file is not a table file (foreign content, wrong magic)
    Damaged,         // a table file whose header or descriptors make no sense
    Io,              // the operating system refused a read, write, rename or sync
    ReadOnly,        // a write on a table opened for reading only
    NoSuchRecord,    // record number outside 1 .. count
    NoSuchField,     // unknown field name or index
    WrongFieldType,  // a text written to a date-time field or the reverse
    TextTooLong,     // the GBK form of the text is wider than the field
    NotGbk,          // the text holds a character that GBK cannot store
    WrongValueCount, // a record given with a different number of values than fields
};

// A short developer-facing description (not shown to users as it stands).
QString describeTableError(TableError error);
