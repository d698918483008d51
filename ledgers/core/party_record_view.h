#pragma once

#include "common/engine/record_table.h"
#include "common/lists/row_store.h"
#include "common/store/ledger_side.h"
#include "ledgers/core/directory_entry_key.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// Which fields of a detail record must equal the key taken from a directory entry.
enum class PartyRecordMatch {
    Party,   // 厂商地址
    Contact, // 联系方式
    Entry,   // the whole DirectoryEntryKey: 厂商地址, 配送物品, 物品单价, 物品单位, 联系方式
};

// The six views of one party's detail records that a directory row opens in the detail list
// of its page.
enum class PartyRecordView {
    CustomerSales,          // 销售详细 by 厂商地址 (menu 销售商 / 显示项)
    ContactSales,           // 销售详细 by 联系方式
    SupplierPurchases,      // 进货详细 by 厂商地址 (menu 进货商 / 显示项)
    ContactPurchases,       // 进货详细 by 联系方式
    CustomerEntrySales,     // 销售详细 of exactly one customer entry (Enter, double click)
    SupplierEntryPurchases, // 进货详细 of exactly one supplier entry
};

LedgerSide partyRecordViewSide(PartyRecordView view);
PartyRecordMatch partyRecordViewMatch(PartyRecordView view);
bool isEntryView(PartyRecordView view);

// The entry views stop at once for an entry without 厂商地址; the others run for any key.
bool partyRecordViewApplies(PartyRecordView view, const DirectoryEntryKey &key);

// Whether the view shows its progress at record `record` (1-based) of its scan: the sales menu
// views at every 8th record, the purchase menu views at every 8th record that matches, the
// entry views at every 10th.
bool partyRecordViewReportsAt(PartyRecordView view, int record, bool matched);

// Tells whether a detail record (进货详细 or 销售详细) belongs to a key: each compared field
// equals the key's text exactly (letter case, blanks and every byte count). Fields are compared
// in key order and the comparison stops at the first difference. A table without one of the
// fields matches nothing. Immutable: worker threads may share one matcher.
class PartyRecordMatcher {
public:
    PartyRecordMatcher(const TableLayout &detailTable, PartyRecordMatch match, const DirectoryEntryKey &key);

    bool matches(const Record &record) const;

private:
    struct KeyField {
        int field = -1;
        // The key's GBK bytes, compared with the stored bytes; without them (a character that
        // GBK lacks) the stored text is decoded and compared.
        std::optional<QByteArray> gbk;
        QString text;
    };
    std::vector<KeyField> m_fields;
    bool m_usable = true;
};

// The detail records of one key.
struct PartyRecords {
    std::vector<int> records; // record numbers, ascending
    RowStore rows{0};         // with buildRows: row i shows records[i] in the side's detail list layout, SubsetRed
    int recordCount = 0;      // the table's record count when the scan began
    bool complete = false;    // false when a record could not be read (the scan stops before it) or it was cancelled
};

struct PartyRecordScanOptions {
    bool buildRows = true;
    // Called for every record scanned, in order, with whether it matched.
    std::function<void(int record, bool matched)> visited;
    const std::atomic<bool> *cancel = nullptr;
};

// Scans records 1..count of `detailTable`, the side's 进货详细 or 销售详细, and keeps those that
// match `key` as `match` says, in record order; with buildRows each kept record also becomes a
// row of every column of the side's detail list. Runs on the calling thread; the table must
// stay unchanged while it runs (the caller owns the account's one job at a time).
PartyRecords findPartyRecords(const RecordTable &detailTable, LedgerSide side, PartyRecordMatch match,
                              const DirectoryEntryKey &key, const PartyRecordScanOptions &options = {});

// The records of one directory entry: every record of `detailTable` whose five DirectoryEntryKey
// fields equal `key`, as ascending record numbers (no rows built). What deleting or merging an
// entry acts on, and only when `complete`: a scan that stopped at an unreadable record has not
// seen every record of the entry.
PartyRecords findEntryRecords(const RecordTable &detailTable, const DirectoryEntryKey &key);

// A view's scan: findPartyRecords with the view's side and match, calling `progress` with the
// record and the record count wherever the view shows its progress.
PartyRecords scanPartyRecordView(const RecordTable &detailTable, PartyRecordView view, const DirectoryEntryKey &key,
                                 const std::function<void(int record, int total)> &progress = {},
                                 const std::atomic<bool> *cancel = nullptr);
