#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <benchmark/benchmark.h>

#include <memory>

class RecordTable;
struct sqlite3;

// The rows of a 销售详细 table in a SQLite database, so that a benchmark can print beside its own
// figure what SQLite takes for the same work on the same rows.
//
// The database holds one table "销售详细" with one column per field, named as the field: texts as
// UTF-8 TEXT (an empty text as ''), 订单时间 as "yyyy-MM-dd HH:mm:ss" (NULL when it is no date),
// rows in record order (records marked deleted left out), and an index on 系统编码, as lookups by
// code need. The file is in WAL mode and every connection runs with synchronous=FULL, so that a
// commit is on disk when it returns, as the engine's writes are. Queries run on the calling
// thread (SQLite has no parallel scan), with SQLite's default page cache.
//
// Built without SQLite, every factory returns nullptr and the benchmarks print no SQLite counters.
class SqliteMirror {
public:
    // Opens the mirror of `table` at `path`, writing it first unless the file there was written
    // from a table of as many records (a later run reuses it). The file is written under a
    // temporary name and renamed into place, so an interrupted run leaves nothing that looks
    // complete. nullptr when SQLite is missing or the file cannot be made.
    static std::unique_ptr<SqliteMirror> openOrBuild(const RecordTable &table, const QString &path);
    // A fresh copy of the mirror at `masterPath`, written to disk at `workPath` and opened there:
    // for the benchmarks that change rows, so that each run starts from the same rows.
    static std::unique_ptr<SqliteMirror> openCopy(const QString &masterPath, const QString &workPath);

    ~SqliteMirror();
    SqliteMirror(const SqliteMirror &) = delete;
    SqliteMirror &operator=(const SqliteMirror &) = delete;

    // Deletes the rows whose 系统编码 is one of `codes`, one lookup by code each, in one
    // transaction. The rows deleted; -1 on an error (nothing deleted then).
    int deleteCodes(const QStringList &codes);
    // Sets 订单时间 of the rows whose 系统编码 is one of `codes` to `day` (midnight), in one
    // transaction. The rows changed; -1 on an error.
    int setDateOfCodes(const QStringList &codes, QDate day);

    // The twelve month sums of `valueField` (物品数量 or 物品总额) over the rows whose 订单时间
    // falls in `year` (a four-digit text), or over every dated row when `year` is empty; each
    // sum taken as text. SQLite sums the texts as floating point numbers, where the ledger adds
    // exact decimals. The months that have rows; -1 on an error.
    int monthlySums(QStringView valueField, QStringView year);
    // A ranking: per ItemNumber (配送物品 up to its first "/", rows with an empty 配送物品 left
    // out) or per 厂商地址, the sums of 物品数量 and 物品总额 (floating point, as above), largest
    // 物品数量 first, every cell taken as text. Its rows; -1 on an error.
    int ranking(bool byItemNumber);
    // Every column of every row in 订单时间 order, each cell taken as text, as a list load needs.
    // The bytes of all the texts; -1 on an error.
    qint64 readAllByDate();

private:
    explicit SqliteMirror(sqlite3 *db);

    sqlite3 *m_db;
};

// sqlite_ms (`sqliteSeconds` in ms) and x_sqlite (`ourSeconds` over `sqliteSeconds`) beside a
// benchmark's own figure; nothing when `sqliteSeconds` is not positive.
void addSqliteCounters(benchmark::State &state, double ourSeconds, double sqliteSeconds);
