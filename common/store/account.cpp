#include "common/store/account.h"

#include "common/store/paths.h"

#include <QFile>

#include "common/store/freed_memory.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

namespace {

std::size_t slot(TableId id)
{
    return static_cast<std::size_t>(id);
}

} // namespace

Account::Account(QString folder)
    : m_folder(std::move(folder))
{
}

Account::~Account() = default;

Account::OpenResult Account::open(const QString &folder, const QString &password, RecordTable::Access access,
                                  std::span<const TableId> tables, const EarlyTableWork &early)
{
    // Each protected table costs one key derivation (tens of milliseconds on one core, and
    // Argon2id's memory, 32 MiB at the standard cost, while it runs), so the tables are opened
    // side by side, but by at most MaxParallelOpens threads: six derivations at once would hold
    // six times that memory. The result is judged in the given order.
    // The early work holds its opener thread; the others go on taking the remaining tables.
    std::vector<RecordTable::OpenResult> opened(tables.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> anyFailed{false};
    std::shared_ptr<EarlyTableResult> earlyResult;
    const auto openTables = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < tables.size();) {
            opened[i] = RecordTable::open(Paths::tablePath(folder, tables[i]), password, access);
            if (!opened[i].table)
                anyFailed = true;
            else if (early.run && tables[i] == early.table && !anyFailed)
                earlyResult = early.run(*opened[i].table, anyFailed);
        }
    };
    {
        std::vector<std::jthread> helpers;
        const std::size_t threads = std::min<std::size_t>(MaxParallelOpens, tables.size());
        for (std::size_t t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back(openTables);
            } catch (const std::system_error &) {
                break; // no thread to be had: fewer at once
            }
        }
        openTables();
    } // joins the helpers
    // Argon2id's blocks were freed on the helper threads' malloc arenas, which keep freed
    // memory; give it back now rather than carry it for the session.
    returnFreedMemory();

    OpenResult failure;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (!opened[i].table)
            failure.failures.emplace_back(tables[i], opened[i].error);
    }
    if (!failure.failures.empty()) {
        // What the others opened is closed as `opened` goes out of scope.
        std::tie(failure.failedTable, failure.error) = failure.failures.front();
        return failure;
    }
    std::unique_ptr<Account> account(new Account(folder));
    for (std::size_t i = 0; i < tables.size(); ++i)
        account->m_tables[slot(tables[i])] = std::move(opened[i].table);
    account->m_earlyTable = early.table;
    account->m_earlyResult = std::move(earlyResult);
    return {std::move(account), TableError::None, TableId::PurchaseDetail, {}};
}

bool Account::has(TableId id) const
{
    return m_tables[slot(id)] != nullptr;
}

RecordTable &Account::table(TableId id)
{
    Q_ASSERT(has(id));
    return *m_tables[slot(id)];
}

const RecordTable &Account::table(TableId id) const
{
    Q_ASSERT(has(id));
    return *m_tables[slot(id)];
}

void Account::close()
{
    m_earlyResult.reset();
    for (auto &table : m_tables)
        table.reset();
    m_lock.reset();
}

std::shared_ptr<EarlyTableResult> Account::takeEarlyResult(TableId id)
{
    if (id != m_earlyTable)
        return nullptr;
    return std::move(m_earlyResult);
}

std::vector<TableId> missingTables(const QString &folder)
{
    std::vector<TableId> missing;
    for (const TableId id : AllTables) {
        if (!QFile::exists(Paths::tablePath(folder, id)))
            missing.push_back(id);
    }
    return missing;
}

bool writeEmptyTable(const QString &path, TableId id)
{
    return RecordTable::create(path, emptyTableTemplate(id), std::nullopt) == TableError::None;
}

CreateTablesResult createMissingTables(const QString &folder, const QString &password, KdfCost cost,
                                       const RecordTable::WriteStopHook &stop)
{
    for (const TableId id : missingTables(folder)) {
        const TableError error = RecordTable::create(Paths::tablePath(folder, id), emptyTableTemplate(id), password, cost, stop);
        if (error != TableError::None)
            return {error, id};
    }
    return {};
}

CreateTablesResult protectClearTables(Account &account, const QString &password, KdfCost cost)
{
    std::vector<TableId> clear;
    bool anyProtected = false;
    for (const TableId id : AllTables) {
        if (!account.has(id))
            continue;
        if (account.table(id).isProtected())
            anyProtected = true;
        else
            clear.push_back(id);
    }
    if (!anyProtected)
        return {};
    for (const TableId id : clear) {
        if (const TableError error = account.table(id).setPassword(password, cost); error != TableError::None)
            return {error, id};
    }
    return {};
}
