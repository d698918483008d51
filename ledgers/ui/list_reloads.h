#pragma once

#include "common/store/ledger_side.h"

#include <functional>

class DetailLists;
class Directories;

// Which lists of one side a table change affects.
enum class ReloadedLists { Directory, DirectoryAndDetail };

// Reloads the lists of `side` in full (forced: equal row and record counts prove nothing after
// a change) and calls `then` once every one of those loads has ended. `then` runs at once when
// the tables are closed, as no load starts then.
//
// Thread rules: UI thread only.
void reloadLists(Directories &directories, DetailLists &detailLists, LedgerSide side, ReloadedLists lists,
                 bool tablesOpen, std::function<void()> then);
