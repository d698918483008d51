#include "server/core/request_tables.h"

#include <QFileInfo>

#include <algorithm>

namespace {

using Use = TableOpening::Use;

constexpr std::array<TableOpening::Table, 2> LoginTables{{{TableId::PurchaseDetail, Use::Check},
                                                          {TableId::SalesDetail, Use::Check}}};
constexpr std::array<TableOpening::Table, 4> QueryTables{{{TableId::PurchaseDetail, Use::Read},
                                                          {TableId::SalesDetail, Use::Read},
                                                          {TableId::PurchaseDirectory, Use::Check},
                                                          {TableId::SalesDirectory, Use::Check}}};

// A wrong password decides first, then a missing file, then the first other failure.
int weight(TableError error)
{
    return error == TableError::WrongPassword ? 0 : error == TableError::FileMissing ? 1 : 2;
}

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
                                                  std::span<const Table> tables,
                                                  std::shared_ptr<VerifiedPasswords> verified)
{
    if (!isServableAccountName(accountName))
        return nullptr;
    const auto folder = paths.accountFolder(accountName);
    if (!folder)
        return nullptr;
    // A request for an account that is not there must not queue behind real key derivations.
    for (const Table &table : tables) {
        if (!QFileInfo(Paths::tablePath(*folder, table.id)).isFile())
            return nullptr;
    }
    return std::shared_ptr<TableOpening>(new TableOpening(*folder, std::move(password), tables, std::move(verified)));
}

TableOpening::TableOpening(QString folder, QString password, std::span<const Table> tables,
                           std::shared_ptr<VerifiedPasswords> verified)
    : m_folder(std::move(folder))
    , m_password(std::move(password))
    , m_tables(tables.begin(), tables.end())
    , m_slots(tables.size())
    , m_verified(std::move(verified))
{
}

QString TableOpening::pathOf(int index) const
{
    return Paths::tablePath(m_folder, tableId(index));
}

bool TableOpening::allSettled() const
{
    return std::all_of(m_slots.begin(), m_slots.end(), [](const Slot &slot) { return slot.settled; });
}

bool TableOpening::settleWithoutDerivation(int index)
{
    Slot &slot = m_slots[std::size_t(index)];
    if (slot.settled)
        return true;
    if (m_swapSeen || holdsPendingSwap(m_folder)) {
        m_swapSeen = true;
        slot.settled = true;
        return true;
    }
    if (slot.passwordKnown)
        return false;
    const auto check = RecordTable::checkPassword(pathOf(index), m_password, *m_verified, RecordTable::KeyDerivation::Never);
    if (check.error != TableError::None) {
        slot.error = check.error;
        slot.settled = true;
        return true;
    }
    slot.passwordKnown = !check.derivationNeeded;
    if (m_tables[std::size_t(index)].use == Use::Check && slot.passwordKnown)
        slot.settled = true;
    return slot.settled;
}

void TableOpening::settle(int index)
{
    Slot &slot = m_slots[std::size_t(index)];
    if (m_tables[std::size_t(index)].use == Use::Read) {
        auto opened = RecordTable::open(pathOf(index), m_password, RecordTable::Access::ReadOnly, {}, m_verified.get());
        slot.table = std::move(opened.table);
        slot.error = opened.error;
    } else {
        slot.error = RecordTable::checkPassword(pathOf(index), m_password, *m_verified).error;
    }
    slot.settled = true;
}

std::optional<OpenFailure> TableOpening::failure() const
{
    // Once seen, the swap decides for good: the answer must not change between two looks.
    if (m_swapSeen || holdsPendingSwap(m_folder)) {
        m_swapSeen = true;
        return OpenFailure{m_tables.front().id, TableError::Io, true};
    }
    std::optional<OpenFailure> found;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const TableError error = m_slots[i].error;
        if (error != TableError::None && (!found || weight(error) < weight(found->error)))
            found = OpenFailure{m_tables[i].id, error};
    }
    return found;
}

std::shared_ptr<RequestTables> TableOpening::take()
{
    if (!allSettled() || failure()) {
        for (Slot &slot : m_slots)
            slot.table.reset();
        return nullptr;
    }
    auto tables = std::make_shared<RequestTables>();
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        if (m_slots[i].table)
            tables->m_tables[std::size_t(m_tables[i].id)] = std::move(m_slots[i].table);
    }
    return tables;
}

std::span<const TableOpening::Table> loginTables()
{
    return LoginTables;
}

std::span<const TableOpening::Table> queryTables()
{
    return QueryTables;
}
