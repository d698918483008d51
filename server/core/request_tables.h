#pragma once

#include "common/engine/record_table.h"
#include "common/store/paths.h"
#include "common/store/table_catalog.h"

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The tables a request reads, opened read-only with the request's password for the length of
// the request.

// Whether a name from the wire may name an account folder: a plain folder name (no separators,
// drive colon or control characters, not empty) that is not made of dots only.
bool isServableAccountName(QStringView name);

// The tables one request has open. Closed when the last owner lets go: the running query, and a
// computation still reading them on a worker after the query has ended.
class RequestTables {
public:
    bool has(TableId id) const { return m_tables[std::size_t(id)] != nullptr; }
    // The table must be open (has(id)).
    const RecordTable &table(TableId id) const { return *m_tables[std::size_t(id)]; }

private:
    friend class TableOpening;
    std::array<std::unique_ptr<RecordTable>, AllTables.size()> m_tables;
};

// Opens the tables of one request, one table per openOne() so that each key derivation can run
// on a worker of its own.
//
// Thread rules: openOne(i) may run on any thread, each index once, side by side with the others;
// take() on the host's thread after every openOne() has returned and been reported there.
class TableOpening {
public:
    // Nothing when `accountName` cannot be served, a table file is missing or the folder holds
    // the journal of a file swap (its tables may be half old, half new): the request fails at
    // once, without a key derivation.
    static std::shared_ptr<TableOpening> start(const Paths &paths, QStringView accountName, QString password,
                                               std::span<const TableId> tables);

    int tableCount() const { return int(m_tables.size()); }
    void openOne(int index);

    // The tables when every one opened and no file swap began meanwhile; otherwise nothing, and
    // the ones that did open are closed.
    std::shared_ptr<RequestTables> take();

private:
    TableOpening(QString folder, QString password, std::span<const TableId> tables);

    QString m_folder;
    QString m_password;
    std::vector<TableId> m_tables;
    std::vector<std::unique_ptr<RecordTable>> m_opened; // slot i written by openOne(i) only
};

// The two tables a login opens: 进货详细, 销售详细.
std::span<const TableId> loginTables();
// The four tables a query opens, in order: 进货详细, 销售详细, 进货目录, 销售目录.
std::span<const TableId> queryTables();
