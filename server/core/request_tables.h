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
// the request, and the tables it only has to open (their password checked, nothing read).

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

// Why the tables of a request did not all open; `error` is never None.
struct OpenFailure {
    TableId table = TableId::PurchaseDetail;
    TableError error = TableError::FileMissing;

    // The folder holds the journal of a file swap (a ledger's restore or password change under
    // way, or cut short and not yet settled): its tables may be half old, half new, and none is
    // read. `error` is then Io.
    bool swapPending = false;

    // A wrong password, or a table or account that is not there: what the password answers
    // stand for. Anything else (a swap under way, a read the system refused, too few file
    // handles, a damaged file) says nothing about the password.
    bool isPasswordOrMissing() const
    {
        return !swapPending && (error == TableError::WrongPassword || error == TableError::FileMissing);
    }
};

// Opens and checks the tables of one request. A table is settled when it is open (a table to
// read), known to take the password (a table only checked), or known not to open.
//
// settleWithoutDerivation() settles on the host's thread what needs no key derivation: a file
// that does not open, a table in the clear, and a password that `verified` knows for the table
// (see VerifiedPasswords). settle() does the rest with a key derivation, on a worker.
//
// Thread rules: settle(i) may run on any thread, each index at most once, side by side with the
// others; everything else on the host's thread, and only after each settle() has returned and
// been reported there.
class TableOpening {
public:
    enum class Use { Read, Check };
    struct Table {
        TableId id;
        Use use;
    };

    // Nothing when `accountName` cannot be served or a table file is missing: the request fails
    // at once, without a key derivation. A folder holding a swap journal settles every table at
    // once, without a derivation, as failed (OpenFailure::swapPending).
    static std::shared_ptr<TableOpening> start(const Paths &paths, QStringView accountName, QString password,
                                               std::span<const Table> tables,
                                               std::shared_ptr<VerifiedPasswords> verified);

    int tableCount() const { return int(m_tables.size()); }
    TableId tableId(int index) const { return m_tables[std::size_t(index)].id; }
    bool isSettled(int index) const { return m_slots[std::size_t(index)].settled; }
    bool allSettled() const;

    // Returns whether table `index` is settled. A table to read whose password is known right
    // stays unsettled (its keys are still to be derived), but passwordKnown() tells.
    bool settleWithoutDerivation(int index);
    bool passwordKnown(int index) const { return m_slots[std::size_t(index)].passwordKnown; }
    // On a worker: opens or checks table `index`, deriving its key when needed.
    void settle(int index);

    // Once all are settled: the failure that decides the answer (a swap journal in the folder,
    // looked for again each time, since a swap may begin while the tables open; then a wrong
    // password before a missing file before anything else), or nothing when every table opened.
    std::optional<OpenFailure> failure() const;
    // The tables read when every one opened and no swap began meanwhile; otherwise nothing, and
    // the ones that did open are closed.
    std::shared_ptr<RequestTables> take();

private:
    struct Slot {
        bool settled = false;
        bool passwordKnown = false;
        TableError error = TableError::None;
        std::unique_ptr<RecordTable> table;
    };

    TableOpening(QString folder, QString password, std::span<const Table> tables,
                 std::shared_ptr<VerifiedPasswords> verified);
    QString pathOf(int index) const;

    QString m_folder;
    QString m_password;
    std::vector<Table> m_tables;
    std::vector<Slot> m_slots; // slot i written by settle(i) or settleWithoutDerivation(i) only
    std::shared_ptr<VerifiedPasswords> m_verified;
    mutable bool m_swapSeen = false; // host thread only
};

// The two tables a login opens, checked only: 进货详细, 销售详细.
std::span<const TableOpening::Table> loginTables();
// The four tables a query opens, in order: 进货详细 and 销售详细 to read, 进货目录 and 销售目录
// checked only.
std::span<const TableOpening::Table> queryTables();
