#include "common/store/account.h"

#include "common/store/paths.h"

#include <QFile>
#include <QSaveFile>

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
    std::unique_ptr<Account> account(new Account(folder));
    for (const TableId id : tables) {
        auto opened = RecordTable::open(Paths::tablePath(folder, id), password, access);
        if (!opened.table)
            return {nullptr, opened.error, id};
        account->m_tables[slot(id)] = std::move(opened.table);
    }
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
    const QByteArray image = emptyTableTemplate(id);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(image) != image.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

CreateTablesResult createMissingTables(const QString &folder, const QString &password, KdfCost cost)
{
    for (const TableId id : missingTables(folder)) {
        const QString path = Paths::tablePath(folder, id);
        if (!writeEmptyTable(path, id))
            return {TableError::Io, id};
        auto opened = RecordTable::open(path, QString());
        if (!opened.table)
            return {opened.error, id};
        if (const TableError e = opened.table->setPassword(password, cost); e != TableError::None)
            return {e, id};
    }
    return {};
}
