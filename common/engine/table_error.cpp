/*
 * Turns each TableError value into a fixed developer-facing English phrase. Every enumerator has a
 * case that returns, so the text after the switch is reached only by a value outside the named
 * ones.
 */
#include "common/engine/table_error.h"

QString describeTableError(TableError error)
{
    switch (error) {
    case TableError::None:
        return QStringLiteral("no error");
    case TableError::FileMissing:
        return QStringLiteral("the table file does not exist");
    case TableError::WrongPassword:
        return QStringLiteral("the password does not open this table");
    case TableError::NotATable:
        return QStringLiteral("the file is not a table file");
    case TableError::Damaged:
        return QStringLiteral("the table file's header or field descriptors are damaged");
    case TableError::Io:
        return QStringLiteral("the operating system refused a file operation");
    case TableError::ReadOnly:
        return QStringLiteral("the table is open for reading only");
    case TableError::NoSuchRecord:
        return QStringLiteral("no record with that number");
    case TableError::NoSuchField:
        return QStringLiteral("no field with that name or index");
    case TableError::WrongFieldType:
        return QStringLiteral("the value does not suit the field's type");
    case TableError::TextTooLong:
        return QStringLiteral("the text is wider than the field");
    case TableError::NotGbk:
        return QStringLiteral("the text holds a character that GBK cannot store");
    case TableError::WrongValueCount:
        return QStringLiteral("the number of values differs from the number of fields");
    }
    // Only an integer cast into the enum that matches no enumerator gets here. Every named value
    // has already returned from its own case.
    return QStringLiteral("unknown error");
}
