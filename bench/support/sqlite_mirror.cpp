/*
 * Runs the same work in SQLite on the engine's rows, so benchmarks can report both figures.
 * Without ZELQUOR_HAVE_SQLITE, the factories return nullptr and each operation returns -1. With
 * it, openOrBuild reuses a mirror whose user_version equals the table's record count; otherwise it
 * writes one under a .part name through writeMirror and renames it into place. openCopy duplicates
 * a finished mirror for benchmarks that change rows, and every handle is configured by openMirror.
 * The change and query methods share changeByCodes and stepAll, which hold prepared statements in
 * Statement so each one is finalised when its scope ends.
 */
#include "bench/support/sqlite_mirror.h"

#include "bench/support/bench_support.h"

#include "common/engine/record_table.h"
#include "common/store/table_catalog.h"

#include <QFile>

#include <cstdio>
#include <vector>

// Adds nothing when sqliteSeconds is zero or negative, which also keeps the ratio from dividing by
// zero. For example, 0.3 s against 0.2 s gives sqlite_ms 200 and x_sqlite 1.5.
void addSqliteCounters(benchmark::State &state, double ourSeconds, double sqliteSeconds)
{
    if (sqliteSeconds <= 0)
        return;
    state.counters["sqlite_ms"] = sqliteSeconds * 1e3;
    state.counters["x_sqlite"] = ourSeconds / sqliteSeconds;
}

#ifndef ZELQUOR_HAVE_SQLITE

std::unique_ptr<SqliteMirror> SqliteMirror::openOrBuild(const RecordTable &, const QString &)
{
    return nullptr;
}

std::unique_ptr<SqliteMirror> SqliteMirror::openCopy(const QString &, const QString &)
{
    return nullptr;
}

// Only stores the handle. In this build both factories return nullptr before any object is made.
SqliteMirror::SqliteMirror(sqlite3 *db) : m_db(db) {}
SqliteMirror::~SqliteMirror() = default;
int SqliteMirror::deleteCodes(const QStringList &) { return -1; }
int SqliteMirror::setDateOfCodes(const QStringList &, QDate) { return -1; }
int SqliteMirror::monthlySums(QStringView, QStringView) { return -1; }
int SqliteMirror::ranking(bool) { return -1; }
qint64 SqliteMirror::readAllByDate() { return -1; }

#else

#include <sqlite3.h>

namespace {

const QString TableName = QStringLiteral("销售详细");

QByteArray quoted(QStringView name)
{
    // Makes a UTF-8 SQL identifier of a table or field name by wrapping it in double quotes.
    return '"' + name.toUtf8() + '"';
}

bool reportError(sqlite3 *db, const char *what)
{
    // Always returns false, so a caller can write `step succeeded || reportError(...)` and keep
    // the success flag.
    std::fprintf(stderr, "sqlite: %s: %s\n", what, db ? sqlite3_errmsg(db) : "no connection");
    return false;
}

bool exec(sqlite3 *db, const QByteArray &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "sqlite: %s: %s\n", sql.constData(), message ? message : "?");
    // sqlite3_exec allocates the error message, which must be released with sqlite3_free.
    sqlite3_free(message);
    return false;
}

// A prepared statement, finalised with its owner.
class Statement {
public:
    Statement(sqlite3 *db, const QByteArray &sql)
    {
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s: %s\n", sql.constData(), sqlite3_errmsg(db));
            // A failed prepare leaves the object testing false. The destructor's sqlite3_finalize
            // on a null statement does nothing.
            m_stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// 2024-03-05 00:00:00; the empty text for no date.
QByteArray isoText(const QDateTime &dateTime)
{
    // An invalid date-time yields an empty array, which writeMirror binds as NULL.
    if (!dateTime.isValid())
        return {};
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    char text[32];
    // n is the formatted length: 19 characters for a four-digit year.
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                t.hour(), t.minute(), t.second());
    return QByteArray(text, n);
}

void removeDatabase(const QString &path)
{
    // Removes the database together with the WAL, shared-memory and rollback-journal files SQLite
    // keeps beside it, so no stale sidecar file pairs with a new database.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

sqlite3 *openDatabase(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails. Its message is reported first,
    // then the handle is closed.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        reportError(db, "open");
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

int userVersion(sqlite3 *db)
{
    Statement read(db, "PRAGMA user_version");
    return read && sqlite3_step(read.get()) == SQLITE_ROW ? sqlite3_column_int(read.get(), 0) : -1;
}

// Opens a finished mirror with the settings every benchmark runs it with.
sqlite3 *openMirror(const QString &path)
{
    sqlite3 *db = openDatabase(path, SQLITE_OPEN_READWRITE);
    if (db && !exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;")) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Writes the rows of `table` into a new database at `path`, without a journal (a crash leaves a
// file that is removed and written again), then switches it to WAL mode.
bool writeMirror(const RecordTable &table, const QString &path)
{
    // Starts from nothing, so leftovers of an interrupted write are not mixed into the new file.
    removeDatabase(path);
    sqlite3 *db = openDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db)
        return false;
    const std::vector<FieldDef> &fieldDefs = table.layout().fields;
    QByteArray columns;
    QByteArray places;
    for (const FieldDef &field : fieldDefs) {
        // Each field becomes a TEXT column named as the field, in layout order, with one ?
        // placeholder per field; three fields give "?, ?, ?".
        columns += (columns.isEmpty() ? "" : ", ") + quoted(field.name) + " TEXT";
        places += places.isEmpty() ? "?" : ", ?";
    }
    // Loads with no journal, no syncing and all inserts in one transaction, because a failed write
    // is removed and written again rather than recovered.
    bool ok = exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;")
              && exec(db, "CREATE TABLE " + quoted(TableName) + " (" + columns + ")") && exec(db, "BEGIN");
    if (ok) {
        Statement insert(db, "INSERT INTO " + quoted(TableName) + " VALUES (" + places + ")");
        ok = bool(insert);
        // Holds each field's bytes until the step. SQLITE_STATIC tells SQLite the bound buffers
        // stay valid, so they must outlive sqlite3_step; each is overwritten only for the next
        // record.
        std::vector<QByteArray> cells(fieldDefs.size());
        if (ok) {
            table.scan([&](int, const Record &record) {
                if (record.isDeleted())
                    return true;
                for (size_t f = 0; f < fieldDefs.size(); ++f) {
                    const int place = int(f) + 1;
                    if (fieldDefs[f].type == FieldType::DateTime) {
                        cells[f] = isoText(record.dateTime(int(f)));
                        if (cells[f].isEmpty()) {
                            // A missing date binds NULL and skips the text bind for this
                            // parameter.
                            sqlite3_bind_null(insert.get(), place);
                            continue;
                        }
                    } else {
                        cells[f] = record.text(int(f)).toUtf8();
                    }
                    sqlite3_bind_text(insert.get(), place, cells[f].constData(), int(cells[f].size()), SQLITE_STATIC);
                }
                ok = sqlite3_step(insert.get()) == SQLITE_DONE || reportError(db, "insert");
                // Resets the statement so it can run again for the next record, whose fields are
                // all bound afresh.
                sqlite3_reset(insert.get());
                return ok;
            });
        }
    }
    // Builds the index after the bulk load rather than row by row. It then records table.count()
    // in user_version for openOrBuild's reuse check, and only after that switches the file to WAL.
    ok = ok && exec(db, "COMMIT")
         && exec(db, "CREATE INDEX " + quoted(TableName + QStringLiteral("_系统编码")) + " ON " + quoted(TableName) + " ("
                         + quoted(fields::SystemCode) + ")")
         && exec(db, "PRAGMA user_version = " + QByteArray::number(table.count()))
         && exec(db, "PRAGMA journal_mode=WAL");
    // Close runs even when an earlier step failed, and a failed close also fails the write.
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    return ok;
}

} // namespace

std::unique_ptr<SqliteMirror> SqliteMirror::openOrBuild(const RecordTable &table, const QString &path)
{
    // An existing file is reused only when it opens and its user_version matches the table's
    // count. A mismatch closes it and falls through to a rebuild.
    if (QFile::exists(path)) {
        if (sqlite3 *db = openMirror(path)) {
            if (userVersion(db) == table.count())
                return std::unique_ptr<SqliteMirror>(new SqliteMirror(db));
            sqlite3_close(db);
        }
    }
    std::fprintf(stderr, "writing the SQLite rows of %d records into %s ...\n", table.count(), qPrintable(path));
    // Writing under the .part name and renaming only when complete means an interrupted run leaves
    // either no file at path or an earlier finished one.
    const QString staging = path + QStringLiteral(".part");
    if (!writeMirror(table, staging)) {
        removeDatabase(staging);
        return nullptr;
    }
    // Clears the old mirror and its sidecar files before the rename, so a stale WAL cannot be
    // applied to the new database.
    removeDatabase(path);
    if (!QFile::rename(staging, path))
        return nullptr;
    sqlite3 *db = openMirror(path);
    return db ? std::unique_ptr<SqliteMirror>(new SqliteMirror(db)) : nullptr;
}

std::unique_ptr<SqliteMirror> SqliteMirror::openCopy(const QString &masterPath, const QString &workPath)
{
    removeDatabase(workPath);
    // The old copy is removed first because QFile::copy does not overwrite an existing file.
    if (!QFile::copy(masterPath, workPath))
        return nullptr;
    // The copy's pages would otherwise still wait for writeback when the first commit syncs.
    syncFile(workPath);
    sqlite3 *db = openMirror(workPath);
    return db ? std::unique_ptr<SqliteMirror>(new SqliteMirror(db)) : nullptr;
}

SqliteMirror::SqliteMirror(sqlite3 *db) : m_db(db) {}

SqliteMirror::~SqliteMirror()
{
    // Closes the handle the factory passed in. The object owns it, which is why copying is
    // deleted.
    sqlite3_close(m_db);
}

namespace {

// Runs `statement` once per code (bound as ?2, `first` bound as ?1 when given) in one transaction.
// The rows changed; -1 on an error, after which the transaction is rolled back.
int changeByCodes(sqlite3 *db, const QByteArray &sql, const QStringList &codes, const QByteArray &first = {})
{
    if (!exec(db, "BEGIN IMMEDIATE"))
        return -1;
    int changed = 0;
    {
        Statement change(db, sql);
        if (!change) {
            exec(db, "ROLLBACK");
            return -1;
        }
        // With a first value, the code is parameter 2; otherwise it is parameter 1. setDateOfCodes
        // binds the date to ?1 and each code to ?2, while deleteCodes binds each code to ?1.
        const int codePlace = first.isNull() ? 1 : 2;
        if (!first.isNull())
            sqlite3_bind_text(change.get(), 1, first.constData(), int(first.size()), SQLITE_STATIC);
        for (const QString &code : codes) {
            // The code's bytes are bound with SQLITE_STATIC, so they live in the loop body until
            // this code's step has run.
            const QByteArray text = code.toUtf8();
            sqlite3_bind_text(change.get(), codePlace, text.constData(), int(text.size()), SQLITE_STATIC);
            if (sqlite3_step(change.get()) != SQLITE_DONE) {
                reportError(db, "change by code");
                changed = -1;
                break;
            }
            // sqlite3_changes counts only the rows the last step touched. A code that matches no
            // row adds 0, and a repeated code adds only the rows still left to change.
            changed += sqlite3_changes(db);
            sqlite3_reset(change.get());
        }
    }
    // The inner scope has already finalised the statement before COMMIT or ROLLBACK runs.
    if (changed < 0 || !exec(db, "COMMIT")) {
        exec(db, "ROLLBACK");
        return -1;
    }
    return changed;
}

// Steps every row of `sql` (its parameters bound by `bind`), taking each column as text. The
// rows and the bytes of their texts; rows -1 on an error.
struct Stepped {
    int rows = 0;
    qint64 bytes = 0;
};

template <typename Bind>
Stepped stepAll(sqlite3 *db, const QByteArray &sql, Bind bind)
{
    Statement query(db, sql);
    if (!query)
        return {-1, 0};
    bind(query.get());
    Stepped result;
    const int columns = sqlite3_column_count(query.get());
    int step;
    // Reads every column with sqlite3_column_text, so numbers are converted to text as a list load
    // would need. sqlite3_column_bytes called after it gives that text's UTF-8 length.
    while ((step = sqlite3_step(query.get())) == SQLITE_ROW) {
        ++result.rows;
        for (int c = 0; c < columns; ++c) {
            const unsigned char *text = sqlite3_column_text(query.get(), c);
            // The pointer is otherwise unused; DoNotOptimize keeps the conversion that produced
            // it.
            benchmark::DoNotOptimize(text);
            result.bytes += sqlite3_column_bytes(query.get(), c);
        }
    }
    // Any ending other than SQLITE_DONE is an error, and the partial counts are discarded.
    if (step != SQLITE_DONE) {
        reportError(db, "query");
        return {-1, 0};
    }
    return result;
}

} // namespace

int SqliteMirror::deleteCodes(const QStringList &codes)
{
    return changeByCodes(m_db, "DELETE FROM " + quoted(TableName) + " WHERE " + quoted(fields::SystemCode) + " = ?1",
                         codes);
}

int SqliteMirror::setDateOfCodes(const QStringList &codes, QDate day)
{
    return changeByCodes(m_db,
                         "UPDATE " + quoted(TableName) + " SET " + quoted(fields::OrderDate) + " = ?1 WHERE "
                             + quoted(fields::SystemCode) + " = ?2",
                         codes, isoText(QDateTime(day, QTime(0, 0))));
}

int SqliteMirror::monthlySums(QStringView valueField, QStringView year)
{
    const QByteArray date = quoted(fields::OrderDate);
    const QByteArray yearText = year.toUtf8();
    // The month is characters 6-7 of the stored yyyy-MM-dd text and the year is characters 1-4, so
    // a date text starting yyyy-MM groups under MM. The WHERE clause leaves out NULL dates.
    const QByteArray sql = "SELECT substr(" + date + ", 6, 2) AS month, SUM(" + quoted(valueField) + ") FROM "
                           + quoted(TableName) + " WHERE " + date + " IS NOT NULL"
                           + (year.isEmpty() ? QByteArray() : " AND substr(" + date + ", 1, 4) = ?1")
                           + " GROUP BY month";
    // Returns only the row count (one row per month with dated rows); the byte total is ignored.
    return stepAll(m_db, sql, [&](sqlite3_stmt *query) {
               if (!year.isEmpty())
                   sqlite3_bind_text(query, 1, yearText.constData(), int(yearText.size()), SQLITE_STATIC);
           }).rows;
}

int SqliteMirror::ranking(bool byItemNumber)
{
    const QByteArray item = quoted(fields::Item);
    // Ranking by item number keys each row by the item text up to its first '/', or by the whole
    // text when it has none; "A12/black" gives "A12".
    const QByteArray key = byItemNumber ? "CASE WHEN instr(" + item + ", '/') > 0 THEN substr(" + item + ", 1, instr("
                                              + item + ", '/') - 1) ELSE " + item + " END"
                                        : quoted(fields::Party);
    const QByteArray sql = "SELECT " + key + " AS rankKey, SUM(" + quoted(fields::Quantity) + ") AS quantity, SUM("
                           + quoted(fields::Amount) + ") FROM " + quoted(TableName)
                           + (byItemNumber ? " WHERE " + item + " <> ''" : QByteArray())
                           + " GROUP BY rankKey ORDER BY quantity DESC";
    return stepAll(m_db, sql, [](sqlite3_stmt *) {}).rows;
}

qint64 SqliteMirror::readAllByDate()
{
    const Stepped all = stepAll(
        m_db, "SELECT * FROM " + quoted(TableName) + " ORDER BY " + quoted(fields::OrderDate), [](sqlite3_stmt *) {});
    // A negative row count signals an error; otherwise the method returns the byte total of every
    // text read.
    return all.rows < 0 ? -1 : all.bytes;
}

#endif
