#include "common/store/account.h"

#include "common/store/paths.h"

#include <QFile>

#include <future>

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
                                  std::span<const TableId> tables)
{
    // Each protected table costs one key derivation (tens of milliseconds, one core each), so the
    // tables are opened side by side; the result is judged in the given order.
    std::vector<std::future<RecordTable::OpenResult>> opening;
    opening.reserve(tables.size());
    for (const TableId id : tables) {
        opening.push_back(std::async(std::launch::async, [path = Paths::tablePath(folder, id), &password, access] {
            return RecordTable::open(path, password, access);
        }));
    }
    std::unique_ptr<Account> account(new Account(folder));
    OpenResult failure;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        RecordTable::OpenResult opened = opening[i].get();
        if (failure.error != TableError::None)
            continue; // wait for the rest; what they opened is closed as it goes out of scope
        if (!opened.table)
            failure = {nullptr, opened.error, tables[i]};
        else
            account->m_tables[slot(tables[i])] = std::move(opened.table);
    }
    if (failure.error != TableError::None)
        return failure;
    return {std::move(account), TableError::None, TableId::PurchaseDetail};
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
    for (auto &table : m_tables)
        table.reset();
    m_lock.reset();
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
