#pragma once

#include "ledgers/core/directory_entry_key.h"
#include "ledgers/core/party_record_view.h"
#include "ledgers/ui/directories_context.h"

#include <QObject>

class DirectoryPage;

// The views of one party's records: from a row of a directory list, the detail list of the same
// page shows only the records of that party, of its contact, or of exactly that entry, in
// record order and in SubsetRed, with its totals and fitted columns. The records are found in
// the detail table (findPartyRecords), never in the lists. A later full load of the detail list
// shows the whole table again.
//
// A view holds the busy lock from the moment it is asked for until its rows are shown, so that
// nothing closes or changes the tables meanwhile; views run on the frame's job runner, one
// after another, in the order they were asked for.
//
// Thread rules: UI thread only.
class PartyRecordViews : public QObject {
    Q_OBJECT

public:
    PartyRecordViews(const DirectoriesContext &context, DirectoryPage &suppliers, DirectoryPage &customers,
                     QObject *parent = nullptr);

    // The view of the current row of its side's directory list; nothing without one.
    void show(PartyRecordView view);
    // The view of row `row` of its side's directory list; nothing for a row that does not exist.
    void showRow(PartyRecordView view, int row);
    // The view of `key`, e.g. the entry that a merge moves. The entry views do nothing for a key
    // without 厂商地址.
    void showKey(PartyRecordView view, const DirectoryEntryKey &key);

signals:
    // The view's rows are shown, with its totals and its closing status text.
    void viewShown(PartyRecordView view);

private:
    DirectoryPage &directory(PartyRecordView view) const;

    DirectoriesContext m_context;
    DirectoryPage &m_suppliers;
    DirectoryPage &m_customers;
};
