/*
 * Maps detail-list columns to the editor a double click opens, places that editor over the cell,
 * and commits edited texts and dates into the record found by its system code. A commit that
 * touches a sales size or the purchase quantity also rewrites the record's quantity and amount.
 * Every commit reads the record back, so the returned cells show what is now stored.
 */
#include "ledgers/core/cell_edit.h"

#include "common/engine/record_table.h"
#include "common/store/system_code.h"
#include "common/text/number_text.h"
#include "ledgers/core/order_amount.h"
#include "ledgers/core/order_side_rules.h"
#include "ledgers/core/order_texts.h"
#include "ledgers/core/record_row_builder.h"
#include "ledgers/core/size_entry.h"

#include <QDateTime>

#include <array>
#include <span>
#include <utility>

namespace {

bool isSalesSizeColumn(int column)
{
    return column >= salesSizeColumn(FirstSize) && column <= salesSizeColumn(LastSize);
}

struct FieldWrite {
    int field = -1;
    FieldValue value;
};

// Writes every value into the record at once: all of them or, when one is refused, none, also
// across a kill.
TableError writeAll(RecordTable &table, int record, const std::vector<FieldWrite> &writes)
{
    std::vector<int> fields;
    std::vector<FieldValue> values;
    for (const FieldWrite &write : writes) {
        fields.push_back(write.field);
        values.push_back(write.value);
    }
    // The record number is passed as a one-element span, so the table writes all the fields of
    // this single record in one call.
    return table.writeFieldsInRecords(std::span<const int>(&record, 1), fields, values);
}

// The row cells `columns` of `record` as a load would show them.
std::vector<CellText> storedCells(const RecordTable &table, const DetailListLayout &layout, int record,
                                  const std::vector<int> &columns)
{
    const Record stored = table.read(record);
    if (!stored.isValid())
        return {};
    // The whole row is rebuilt as a load builds it. row.value gives an empty text for a column
    // past the row's end.
    const QStringList row = RecordRowBuilder(table.layout(), layout.list).row(stored);
    std::vector<CellText> cells;
    for (const int column : columns)
        cells.push_back({column, row.value(column)});
    return cells;
}

QString columnField(const DetailListLayout &layout, int column)
{
    return layout.list.columns[std::size_t(column)].field;
}

// The quantity of a sales record whose size field `writtenField` is about to hold `written`.
QString salesQuantityAfter(const RecordTable &table, const Record &record, int writtenField, const QString &written)
{
    std::array<QString, SizeCount> sizes;
    for (int size = FirstSize; size <= LastSize; ++size) {
        const int field = table.fieldIndex(sizeFieldName(size));
        // The size being written takes the new text, and every other size keeps its stored text.
        // The quantity is then the sum of all sizes after the edit.
        sizes[std::size_t(size - FirstSize)] = field == writtenField ? written : record.text(field);
    }
    return size_entry::sumText(sizes);
}

CellCommit finish(const RecordTable &table, const DetailListLayout &layout, int record, TableError error,
                  const std::vector<int> &columns)
{
    CellCommit commit;
    commit.outcome = error == TableError::None ? CellCommit::Outcome::Written : CellCommit::Outcome::Failed;
    commit.error = error;
    commit.cells = storedCells(table, layout, record, columns);
    return commit;
}

} // namespace

CellEditKind cellEditKind(LedgerSide side, int column)
{
    // Purchase columns 4, 7 and 9 are 物品数量, 发票单号 and 备注. With the 37 size columns at 4..40 on the
    // sales side, columns 44 and 46 are 发票单号 and 备注 there.
    if (column == 0)
        return CellEditKind::DateEditor;
    if (side == LedgerSide::Sales) {
        if (column == 1)
            return CellEditKind::PartySearch;
        if (isSalesSizeColumn(column) || column == 44 || column == 46)
            return CellEditKind::TextEditor;
        return CellEditKind::Nothing;
    }
    return column == 4 || column == 7 || column == 9 ? CellEditKind::TextEditor : CellEditKind::Nothing;
}

bool recomputesLine(LedgerSide side, int column)
{
    return side == LedgerSide::Sales ? isSalesSizeColumn(column) : column == 4;
}

QRect cellEditorGeometry(const CellPlacement &place)
{
    int left = place.cellLeft;
    int width = place.cellWidth;
    // Example: areaLeft 10, cellLeft 4, cellWidth 50 gives width 4+50-10-1 = 43 and left 12. The
    // editor covers 12..54, one pixel past the cell's last pixel at 53.
    if (left < place.areaLeft) {
        width = left + width - place.areaLeft - 1;
        left = place.areaLeft + 2;
    }
    // Example: with areaRight 100, lastInside is 98. A cell at left 60 with width 50 reaches 110,
    // so its width is cut to 38.
    const int lastInside = place.areaRight - CellEditorRightMargin;
    if (left + width > lastInside)
        width = lastInside - left;
    return QRect(left, place.cellTop, std::max(width, 1), std::max(place.rowPitch - 1, 1));
}

std::optional<QStringView> cellTextRefusal(LedgerSide side, int column, QStringView text)
{
    // Only the purchase quantity is checked. Sales sizes and every other column accept any text.
    if (side != LedgerSide::Purchase || !recomputesLine(side, column))
        return std::nullopt;
    if (text.trimmed().isEmpty())
        return order_texts::QuantityEmpty;
    if (!isNumberText(text))
        return order_texts::QuantityNotNumber;
    return std::nullopt;
}

CellCommit commitCellText(RecordTable &table, const DetailListLayout &layout, QStringView code, int column,
                          const QString &text)
{
    if (const auto refusal = cellTextRefusal(layout.side, column, text)) {
        CellCommit refused;
        refused.outcome = CellCommit::Outcome::Refused;
        refused.refusal = refusal->toString();
        return refused;
    }
    const int record = findRecordBySystemCode(table, code);
    // Column 0 is the date, which commitCellDate handles. An unknown code or an out-of-range
    // column returns the default NoRecord with no cells.
    if (record <= 0 || column <= 0 || column >= layout.columnCount())
        return {};

    std::vector<FieldWrite> writes;
    std::vector<int> columns{column};
    const int field = table.fieldIndex(columnField(layout, column));
    if (!recomputesLine(layout.side, column)) {
        writes.push_back({field, text});
    } else {
        const Record current = table.read(record);
        if (!current.isValid())
            return finish(table, layout, record, TableError::Io, columns);
        // For a purchase, the edited column is the quantity column, so the typed text is the
        // quantity. The amount comes from that quantity and the stored unit price under the side's
        // amount rule.
        const QString quantity = layout.side == LedgerSide::Sales ? salesQuantityAfter(table, current, field, text)
                                                                  : text;
        const QString amount = lineAmountText(quantity, current.text(fields::UnitPrice),
                                              orderSideRules(layout.side).amountQuantity);
        // Only the sales side writes the size field itself. The purchase quantity field is already
        // covered by the quantity write below.
        if (layout.side == LedgerSide::Sales)
            writes.push_back({field, text});
        writes.push_back({table.fieldIndex(fields::Quantity), quantity});
        writes.push_back({table.fieldIndex(fields::Amount), amount});
        // A purchase edit is already on the quantity column. Skipping it here keeps that column
        // from appearing twice in the returned cells.
        if (column != layout.quantityColumn)
            columns.push_back(layout.quantityColumn);
        columns.push_back(layout.amountColumn);
    }
    return finish(table, layout, record, writeAll(table, record, writes), columns);
}

CellCommit commitCellDate(RecordTable &table, const DetailListLayout &layout, QStringView code, QDate day)
{
    const int record = findRecordBySystemCode(table, code);
    if (record <= 0)
        return {};
    const int field = table.fieldIndex(columnField(layout, layout.dateColumn));
    // Only the day is kept: the time is always 00:00, whatever the cell showed before.
    const QDateTime midnight(day, QTime(0, 0));
    return finish(table, layout, record, writeAll(table, record, {{field, midnight}}), {layout.dateColumn});
}
