#pragma once

#include "common/engine/table_error.h"
#include "ledgers/core/detail_list_layout.h"

#include <QDate>
#include <QRect>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class RecordTable;

// Editing a detail list's cells in place: which editor a double click opens, where the editor
// lies, and what a commit writes into the record behind the row.

// What a double click on a column of a detail list opens.
enum class CellEditKind : unsigned char {
    Nothing,
    TextEditor,
    DateEditor,
    PartySearch, // sales column 1: the row's customer goes into the customer directory search
};

CellEditKind cellEditKind(LedgerSide side, int column);

// Whether a commit of `column` recomputes the line's 物品数量 and 物品总额: the 37 size columns of
// the sales list (the quantity is their whole-number sum) and the purchase quantity column (the
// quantity is the text as typed).
bool recomputesLine(LedgerSide side, int column);

// One list's edit, written when a double click begins it and read by the commits.
struct CellEditState {
    int hitRow = -1;     // the row under the double click; -1 for none and after a text commit
    int editColumn = 0;  // the column under the double click
    QString editCode;    // 系统编码 of the edited row's record
    int currentRow = -1; // the row whose cells the commit changes
};

// --- placing the editor --------------------------------------------------------------------

// Where an editor lies over a cell. All coordinates are those of the group box holding both the
// list and the editor; `areaLeft` and `areaRight` bound the part of the list that shows cells
// (its right edge is areaRight - 1).
struct CellPlacement {
    int areaLeft = 0;
    int areaRight = 0;
    int cellLeft = 0; // may lie left of areaLeft when the list is scrolled sideways
    int cellTop = 0;
    int cellWidth = 0;
    int rowPitch = 0; // distance from one row's top to the next row's
};

// The editor's geometry: over the cell, one pixel shorter than the row pitch. A cell beginning
// left of the visible part gets an editor that starts 2 pixels inside it and ends one pixel right
// of the cell's right edge; one reaching past the right side is cut to end RightMargin pixels
// inside it. The width is never below 1.
inline constexpr int CellEditorRightMargin = 2;
QRect cellEditorGeometry(const CellPlacement &place);

// --- commits -------------------------------------------------------------------------------

struct CellText {
    int column = 0;
    QString text;
    bool operator==(const CellText &) const = default;
};

struct CellCommit {
    enum class Outcome : unsigned char {
        Written,  // every field went into the record
        NoRecord, // no record holds the code: nothing was stored
        Failed,   // a write was refused; `error` tells why, the fields before it are stored
        Refused,  // the text is no value for its column: nothing was stored, `refusal` tells why
    };
    Outcome outcome = Outcome::NoRecord;
    TableError error = TableError::None;
    QString refusal; // the message of a Refused commit
    // The cells of the row that the commit concerns, as the record now stores them (the edited
    // column, and the quantity and amount columns when the line was recomputed). Empty when
    // nothing was found or the record could not be read back.
    std::vector<CellText> cells;
};

// The message that refuses `text` in `column` before anything is looked up, or nothing. The
// purchase quantity is stored as typed and summed by the totals, rankings and statistics, so it
// must be a number ("物品数量不能为空！", "物品数量必须是数字！"); a sales size is kept as typed
// and counts as the whole number it reads as, and the other texts are no numbers.
std::optional<QStringView> cellTextRefusal(LedgerSide side, int column, QStringView text);

// CommitSalesCellEdit / CommitPurchaseCellEdit on the table: `text` into the field of `column`
// of the first record holding `code`, and for a quantity-bearing column the recomputed 物品数量
// and 物品总额. A text that cellTextRefusal refuses is not stored (Refused). Every value is
// checked against its field before the first write, so a refused value leaves the record as it
// was.
CellCommit commitCellText(RecordTable &table, const DetailListLayout &layout, QStringView code, int column,
                          const QString &text);

// CommitSalesDateEdit / CommitPurchaseDateEdit on the table: `day` at midnight into the date field
// of the first record holding `code`; the cell is the date column's.
CellCommit commitCellDate(RecordTable &table, const DetailListLayout &layout, QStringView code, QDate day);
