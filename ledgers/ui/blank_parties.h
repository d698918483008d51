#pragma once

#include "common/store/ledger_side.h"
#include "common/ui/busy_lock.h"
#include "ledgers/ui/directory_entries_context.h"

#include <QObject>

#include <memory>

struct BlankDeletion;
class RecordTable;

// The blank-party tools of the directories: the customer directory shows its blank entries (those
// no detail record uses) as a red subset, and either directory deletes them from its table. The
// blank entries are computed on the job runner from the two tables under the busy lock, never
// from lists that may be half filled; a deletion finds them anew right before it deletes.
//
// Thread rules: UI thread only.
class BlankParties : public QObject {
    Q_OBJECT

public:
    BlankParties(const DirectoryEntriesContext &context, QObject *parent = nullptr);

    // ShowBlankCustomers.
    void showBlankCustomers();
    // DeleteBlankCustomers (asks first) and DeleteBlankSuppliers (asks nothing).
    void deleteBlankCustomers();
    void deleteBlankSuppliers();
    bool isRunning() const { return m_running; }

signals:
    // A view or deletion has ended, its reloads included.
    void finished();

private:
    using SharedHold = std::shared_ptr<BusyLock::Holder>;

    // Starts a view or deletion over `detail` (nullptr: the tables are closed): takes the busy
    // lock and sets the progress up for its records. Nothing (nullptr) while one runs or the
    // frame is busy.
    SharedHold begin(const RecordTable *detail);
    void deleteBlankEntries(LedgerSide side);
    void startDeletion(LedgerSide side, SharedHold hold);
    void finishDeletion(LedgerSide side, const BlankDeletion &deletion, SharedHold hold);
    void end(SharedHold hold);

    DirectoryEntriesContext m_context;
    bool m_running = false;
};
