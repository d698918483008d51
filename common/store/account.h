#pragma once

#include "common/engine/record_table.h"
#include "common/store/account_lock.h"
#include "common/store/table_catalog.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// What work started early on one table leaves for the account's first user of it (the sales
// list's load keeps its rows). Its owner knows the derived type.
class EarlyTableResult {
public:
    virtual ~EarlyTableResult() = default;
};

// Work on one table that Account::open starts as soon as that table has opened, while the other
// tables still derive their keys. It runs on the thread that opened the table, and open() returns
// only after it, so the table outlives it. `abandon` turns true once another table has failed:
// the account will not open, and whatever the work returns is dropped. What it returns is kept
// with the opened account until taken (Account::takeEarlyResult).
struct EarlyTableWork {
    TableId table = TableId::SalesDetail;
    std::function<std::shared_ptr<EarlyTableResult>(const RecordTable &table, const std::atomic<bool> &abandon)> run;
};

// The open tables of one account folder. The ledger opens all six at login and keeps them until
// lock, exit or restore; the query server opens the four it reads for one request.
//
// Thread rules: the Account and its tables may be used from any thread (each table serialises
// its own calls); callers keep one job at a time per account so that record numbers they hold
// stay valid.
class Account {
public:
    struct OpenResult {
        std::unique_ptr<Account> account;
        TableError error = TableError::None;
        TableId failedTable = TableId::PurchaseDetail; // meaningful when error != None
        // Every table that failed, in the given order (the first is error and failedTable):
        // one table may refuse the password while another is damaged.
        std::vector<std::pair<TableId, TableError>> failures;
    };

    // Tables opened at once, each on its own thread: bounds the key derivations' memory.
    static constexpr std::size_t MaxParallelOpens = 3;

    // Opens `tables` of `folder` with `password` (side by side, as each costs a key derivation).
    // When any fails, the first failure in the given order is returned and every table that did
    // open is closed again. `early` (when set and its table is among `tables`) runs once its
    // table has opened, beside the opening of the others.
    static OpenResult open(const QString &folder, const QString &password,
                           RecordTable::Access access = RecordTable::Access::ReadWrite,
                           std::span<const TableId> tables = AllTables, const EarlyTableWork &early = {});

    ~Account();

    const QString &folder() const { return m_folder; }
    bool has(TableId id) const;
    // The table must be open (has(id)).
    RecordTable &table(TableId id);
    const RecordTable &table(TableId id) const;

    // Closes every table and releases the account lock; the Account holds none afterwards.
    void close();

    // What the early work of open() left for table `id`, once; nullptr when there is none. UI
    // thread (or the one thread that owns the account).
    std::shared_ptr<EarlyTableResult> takeEarlyResult(TableId id);

    // The ledger's lock on the account folder, kept as long as the tables are open.
    void holdLock(std::unique_ptr<AccountLock> lock) { m_lock = std::move(lock); }
    std::unique_ptr<AccountLock> takeLock() { return std::move(m_lock); }

private:
    explicit Account(QString folder);

    QString m_folder;
    std::array<std::unique_ptr<RecordTable>, AllTables.size()> m_tables;
    TableId m_earlyTable = TableId::SalesDetail;
    std::shared_ptr<EarlyTableResult> m_earlyResult;
    // Released after the tables (members go in reverse order).
    std::unique_ptr<AccountLock> m_lock;
};

// The tables of AllTables whose files are missing from `folder`, in that order.
std::vector<TableId> missingTables(const QString &folder);

// Writes the empty-table image of `id` to `path`, in the clear, through a temporary file and a
// rename.
bool writeEmptyTable(const QString &path, TableId id);

struct CreateTablesResult {
    TableError error = TableError::None;
    TableId failedTable = TableId::PurchaseDetail;
};

// Creates each missing table of `folder` from its empty image, protected with `password`. Each
// file is written complete with its password header under a temporary name and renamed into
// place, so a crash leaves a table missing (created again by the next repair) but never clear.
// Stops at the first table that cannot be written. `stop` is a test hook (RecordTable::create).
CreateTablesResult createMissingTables(const QString &folder, const QString &password,
                                       KdfCost cost = KdfCost::standard(),
                                       const RecordTable::WriteStopHook &stop = {});

// In an account whose open tables are partly protected and partly clear (a crash during an older
// creation, a restore's blank replacement), protects the clear ones with `password`, with which
// the protected ones have just opened. An account with no protected table (the lunar year
// accounts) is left as it is. The first failure is returned; the tables before it stay protected.
CreateTablesResult protectClearTables(Account &account, const QString &password,
                                      KdfCost cost = KdfCost::standard());
