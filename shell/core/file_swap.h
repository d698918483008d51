#pragma once

#include <QString>

#include <functional>
#include <vector>

// Puts a set of new files in the place of files of one folder, all or nothing, also across a
// crash. The old files are set aside beside their places ("<name>.swap-old") and only deleted
// once every new file is in place; a journal in the folder lists the names while the swap runs.
// recoverFileSwap() finds an unfinished swap by its journal and puts the old files back; once no
// swap is pending it deletes what finished swaps and cut-short preparations left behind.
//
// Thread rules: none of its own; one swap per folder at a time, and nothing else may write the
// named files meanwhile.

struct FileSwapEntry {
    QString newPath; // the new file, on the folder's file system (it is renamed, never copied)
    QString name;    // the plain file name it takes in the folder
};

// The steps of a swap, for injected faults in tests.
enum class SwapStep {
    WriteJournal,   // entry -1
    SetAsideOld,    // per entry that has an old file
    PutNew,         // per entry
    RemoveJournal,  // entry -1: the moment the new files count
};

enum class FaultAction {
    Proceed,
    Fail,     // the step fails as a refused rename would
    Abandon,  // the process dies before the step: nothing more is done, nothing rolled back
};
using SwapFaultPoint = std::function<FaultAction(SwapStep step, int entry)>;

enum class SwapResult {
    Done,
    RolledBack, // the folder holds its old files again
    Unsettled,  // a step failed and an old file could not be put back: the journal stays, and
                // recoverFileSwap() finishes the undo once the obstacle is gone
    Abandoned,
};

// Swaps `entries` into `folder`. RolledBack: a step failed and the folder holds its old files
// again (a new file already put in place is moved back to its newPath where it can be); also,
// with nothing touched, when the folder still holds the journal of an unsettled swap.
SwapResult swapFiles(const QString &folder, const std::vector<FileSwapEntry> &entries,
                     const SwapFaultPoint &fault = {});

// What recoverFileSwap() achieved. Converts to false when a swap is still pending.
struct SwapRecovery {
    bool settled = true;
    // The plain name of the first file the recovery could not put back or remove; empty when the
    // journal itself could not be read or removed.
    QString stuckName;

    explicit operator bool() const { return settled; }
};

// Finishes what a crash left in `folder` (see above): with a journal, puts every old file back,
// removes the new files of names that had none, and removes the journal; then deletes old files
// of finished swaps ("<name>.swap-old"), new files never swapped in ("<name>.swap-new"), the
// engine's temporaries behind those ("<name>.swap-new.tmp-<hex>") and a half-written journal.
// Unsettled when the journal cannot be read or removed, or a file not put back or removed (a
// rename refused, a file held by another program); then nothing else is deleted and the journal
// stays for the next try, and the folder may hold new files beside old ones: nobody may open its
// tables until a later recovery settles it.
// Nobody may be preparing a swap in the folder meanwhile (for an account folder, whoever holds
// its account lock).
SwapRecovery recoverFileSwap(const QString &folder);
// The ending of new files prepared inside the folder itself; recoverFileSwap() deletes those
// that an interrupted preparation left, and the engine's temporary files behind them.
QString fileSwapNewSuffix();
