#include "server/core/request_tables.h"

#include <QFileInfo>

#include <algorithm>

namespace {

constexpr std::array<TableId, 2> LoginTables{TableId::PurchaseDetail, TableId::SalesDetail};
constexpr std::array<TableId, 4> QueryTables{TableId::PurchaseDetail, TableId::SalesDetail,
                                             TableId::PurchaseDirectory, TableId::SalesDirectory};

// While a ledger's restore or password change replaces the folder's tables, or after one was cut
// short and not yet settled by the next login, the folder may hold old and new tables side by
// side: the server reads none of them then.
bool holdsPendingSwap(const QString &folder)
{
    const QFileInfo journal(folder + Paths::swapJournalName());
    return journal.exists() || journal.isSymLink();
}

} // namespace

bool isServableAccountName(QStringView name)
{
    if (!isPlainAccountName(name))
        return false;
    // "..." would name the data root itself on Windows, which drops trailing dots.
    for (const QChar ch : name) {
        if (ch != u'.')
            return true;
    }
    return false;
}

std::shared_ptr<TableOpening> TableOpening::start(const Paths &paths, QStringView accountName, QString password,
                                                  std::span<const TableId> tables)
{
    if (!isServableAccountName(accountName))
        return nullptr;
    const auto folder = paths.accountFolder(accountName);
    if (!folder)
        return nullptr;
    // A request for an account that is not there must not queue behind real key derivations.
    if (holdsPendingSwap(*folder))
        return nullptr;
    for (const TableId id : tables) {
        if (!QFileInfo(Paths::tablePath(*folder, id)).isFile())
            return nullptr;
    }
    return std::shared_ptr<TableOpening>(new TableOpening(*folder, std::move(password), tables));
}

TableOpening::TableOpening(QString folder, QString password, std::span<const TableId> tables)
    : m_folder(std::move(folder))
    , m_password(std::move(password))
    , m_tables(tables.begin(), tables.end())
    , m_opened(tables.size())
{
}

void TableOpening::openOne(int index)
{
    const TableId id = m_tables[std::size_t(index)];
    m_opened[std::size_t(index)] =
        RecordTable::open(Paths::tablePath(m_folder, id), m_password, RecordTable::Access::ReadOnly).table;
}

std::shared_ptr<RequestTables> TableOpening::take()
{
    // A swap may have begun while the tables opened.
    const bool allOpened = std::all_of(m_opened.begin(), m_opened.end(), [](const auto &table) { return table != nullptr; })
        && !holdsPendingSwap(m_folder);
    if (!allOpened) {
        m_opened.clear();
        return nullptr;
    }
    auto tables = std::make_shared<RequestTables>();
    for (std::size_t i = 0; i < m_tables.size(); ++i)
        tables->m_tables[std::size_t(m_tables[i])] = std::move(m_opened[i]);
    return tables;
}

std::span<const TableId> loginTables()
{
    return LoginTables;
}

std::span<const TableId> queryTables()
{
    return QueryTables;
}
