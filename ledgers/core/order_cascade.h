#pragma once

#include "common/lists/row_store.h"
#include "ledgers/core/directory_entry_key.h"
#include "ledgers/core/directory_list_layout.h"

#include <QStringList>

#include <vector>

// The steps of an order panel's fill cascade. Each narrows the directory rows by the values
// chosen before it and offers one column of the rows left.
enum class CascadeStep { Items, Prices, Units, Contacts };

// The candidates of `step`: in list order, the column of the step from every row of `directory`
// whose earlier columns equal the chosen values exactly (party, then item, price and unit as far
// as the step needs). Items are offered once each; prices, units and contacts once per matching
// row, so a value repeats when several entries share it.
QStringList cascadeCandidates(const RowStore &directory, CascadeStep step, const DirectoryEntryKey &chosen);

// One step as a cascade ran it.
struct CascadeFill {
    CascadeStep step = CascadeStep::Items;
    QStringList candidates;
    // A single candidate is chosen at once and the next step runs.
    bool single() const { return candidates.size() == 1; }
};

// Runs `first` and then, as long as a step finds exactly one candidate, takes it into `chosen`
// and runs the next step. The values of `first` and the steps after it are cleared in `chosen`
// before anything runs (their combos are emptied). Returns the steps that ran, in order.
std::vector<CascadeFill> runCascade(const RowStore &directory, CascadeStep first, DirectoryEntryKey &chosen);

// The first row (0-based) whose columns 0 to 4 equal `key`, or -1.
int findDirectoryEntry(const RowStore &directory, const DirectoryEntryKey &key);

// `parties` with column 0 of every directory row appended that is not yet among them, in list
// order (each once).
QStringList withMissingParties(QStringList parties, const RowStore &directory);
