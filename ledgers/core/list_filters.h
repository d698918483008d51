#pragma once

#include "common/lists/row_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

// The two filters that narrow a detail list to some of the rows it holds: the advanced filter
// (a short code judged against the parts of one column's cells) and the date-range filter. Both
// read the rows the list holds now, so they compose, and give the indexes of the rows to keep in
// one pass over the store; the table is never touched.
//
// Thread rules: pure functions over a store that the caller does not change meanwhile; they run
// on the job runner's worker.

// The kinds of advanced filter; the numbers are the codes the parser hands to the filter.
enum class FilterMode {
    FilterHasTerm = 1,
    FilterNot = 2,
    FilterOr = 31,
    FilterAnd = 32,
};

// What a filter code asks for. x and y as the filter modes use them (y only for or/and).
struct FilterCode {
    FilterMode mode = FilterMode::FilterHasTerm;
    QString x;
    QString y;
};

struct ParsedFilterCode {
    enum class Outcome {
        // An empty code: nothing is filtered.
        Empty,
        Valid,
        // Four or more words, or three words whose middle one is no keyword.
        Malformed,
    };
    Outcome outcome = Outcome::Empty;
    FilterCode code;
};

// Words are cut at every single space (two spaces give an empty word between them); the keywords
// "not", "or" and "and" count only in lower case.
ParsedFilterCode parseFilterCode(const QString &code);

// The message for a malformed code, and its title.
QString filterFormatMessage();
QString filterFormatTitle();

// Called as the filter advances: pass is 1, or 2 for the second pass of FilterAnd; step counts
// the rows judged in this pass (1..total), total is the number of rows the pass started with.
// Called on the filter's calling thread: for every row of a small list, and for a list large
// enough to be judged by several threads at once every few milliseconds while they work; the
// last call of a pass that has rows has step == total.
using RowFilterProgress = std::function<void(int pass, int step, int total)>;

// The status text in front of "（i/n）" for a pass of a mode.
QString filterPassText(FilterMode mode, int pass);

// The rows of `rows` (ascending indexes) whose cell in `column` keeps them under `code`. The cell
// is cut into parts at every occurrence of `separator` (an empty separator leaves the whole cell
// as one part; an empty cell has no parts at all); parts equal a term only when their bytes are
// the same. A column outside the store reads as empty cells.
std::vector<int> filterRowsByCode(const RowStore &rows, int column, const QString &separator,
                                  const FilterCode &code, const RowFilterProgress &progress = {});

// The status text in front of "（i/n）" while the date-range filter runs, and its closing text.
QString dateFilterPassText();
QString dateFilterDoneText();
QString advancedFilterDoneText();

// A bound as the date-range filter takes it from a date box: the date text of the value cut after
// the first "日" (any time of day dropped), trimmed of spaces.
QString dateBoundText(const QDateTime &value);

// The rows whose column-0 date lies between start and end, both included. A row whose date, or a
// bound, is not a date text is kept; a start later than the end keeps only those.
std::vector<int> filterRowsByDate(const RowStore &rows, const QString &start, const QString &end,
                                  const RowFilterProgress &progress = {});

// A store of the same columns and colour mode holding the rows `keep` names, in that order.
RowStore keptRows(const RowStore &rows, const std::vector<int> &keep);

// Narrows `rows` in place to the rows `keep` names (ascending, as the filters give them): only
// the row index moves, so nothing is copied unless the rows that leave outweigh those that stay.
// False, and nothing changes, when `keep` is not ascending or names a row that is not there.
bool keepOnlyRows(RowStore &rows, const std::vector<int> &keep);
