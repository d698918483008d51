/*
 * Builds the request for loading a purchase or sales detail list, decides whether a load is
 * needed, and fills the list from its table. peekDetailListLoad reads the saved sort order and,
 * for sales, the load mode; prepareDetailListLoad does the same and also writes them back,
 * recording in the request whether each write succeeded. loadDetailList reads the table into a
 * RowStore through readTableRows. As each batch of rows arrives it sums the quantity and amount
 * columns and keeps each row's pair of numbers. It then sorts the rows and those numbers together
 * by the date column.
 */
#include "ledgers/core/detail_list_load.h"

#include "common/lists/list_sort.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/load_progress_throttle.h"
#include "ledgers/core/record_row_builder.h"

DetailListLoadRequest peekDetailListLoad(const AccountSettings &settings, LedgerSide side)
{
    DetailListLoadRequest request;
    request.side = side;
    request.order = settings.sortOrder(side);
    if (side == LedgerSide::Sales)
        request.mode = settings.loadMode().value_or(SalesLoadMode::Normal);
    return request;
}

DetailListLoadRequest prepareDetailListLoad(AccountSettings &settings, LedgerSide side)
{
    DetailListLoadRequest request = peekDetailListLoad(settings, side);
    // Applying an order always stores it, as choosing it from the menu does.
    request.orderSaved = settings.setSortOrder(side, request.order);
    // The mode is written only when none is saved yet; an existing saved mode is left as it is.
    if (side == LedgerSide::Sales && !settings.loadMode())
        request.modeSaved = settings.setLoadMode(SalesLoadMode::Normal);
    return request;
}

bool detailListNeedsLoad(bool forceReload, int recordCount, int listRows)
{
    // Only the counts are compared. For example, 120 records and 120 rows without force skip the
    // load, while 121 records and 120 rows load.
    return forceReload || recordCount != listRows;
}

bool applySortOrder(RowStore &rows, int dateColumn, ListSortOrder order)
{
    // None leaves the rows in record order and reports that no sort happened.
    if (order == ListSortOrder::None)
        return false;
    // Forward sorts ascending; any other order except None sorts descending.
    sortListViewColumn(rows, dateColumn, SortByDateTime, order == ListSortOrder::Forward);
    return true;
}

DetailListLoadResult loadDetailList(const RecordTable &table, const DetailListLoadRequest &request,
                                    const DetailListLoadHooks &hooks)
{
    const DetailListLayout &layout = detailListLayout(request.side);
    // The builder maps the table's fields onto the layout's columns and fills only the columns
    // filledColumns marks for this mode.
    const RecordRowBuilder builder(table.layout(), layout.list, layout.filledColumns(request.mode));

    DecimalSum quantity;
    DecimalSum amount;
    RowNumbers numbers;
    numbers.reserve(table.count());
    std::optional<LoadProgressThrottle> throttle;
    const int total = table.count();
    // The throttle's total is the record count, and it is later fed the count of rows read so far.
    throttle.emplace(total, hooks.progressIntervalMs);

    TableReadOptions options = hooks.read;
    // The readers hand back these two columns' numbers for each row, quantity then amount, so
    // appended.numbers alternates between them.
    options.numberColumns = {layout.quantityColumn, layout.amountColumn};
    // The sort's keys: the readers number the date texts as they go.
    if (request.order != ListSortOrder::None)
        options.textIdColumns = {layout.dateColumn};
    TableReadResult read = readTableRows(
        table, builder,
        [&](const AppendedRows &appended) {
            // The same sums as listTotals, of the terms the readers read from the cells.
            for (std::size_t i = 0; i + 1 < appended.numbers.size(); i += 2) {
                const int row = appended.first + int(i / 2);
                addCellTerm(quantity, appended.numbers[i], appended.rows, row, layout.quantityColumn);
                addCellTerm(amount, appended.numbers[i + 1], appended.rows, row, layout.amountColumn);
                numbers.append(appended.numbers[i], appended.numbers[i + 1]);
            }
            if (hooks.progress) {
                // advance is given the number of rows read so far and returns a step only when the
                // throttle lets one through.
                if (const std::optional<int> step = throttle->advance(appended.last + 1))
                    hooks.progress(*step, total);
            }
        },
        hooks.cancel, options);

    DetailListLoadResult result;
    result.request = request;
    result.recordCount = read.recordCount;
    result.complete = read.complete;
    // The row count is the number of rows actually read, which is below recordCount when the read
    // stopped early.
    result.totals = {read.rows.rowCount(), std::move(quantity), std::move(amount)};
    result.rows = std::move(read.rows);
    result.rows.setColourMode(ListColourMode::WholeTableBlue);
    // sortStarted runs after the fill and before the sort, only when a sort will happen.
    if (request.order != ListSortOrder::None && hooks.sortStarted)
        hooks.sortStarted();
    result.census = std::move(read.census);
    if (request.order != ListSortOrder::None) {
        const bool ascending = request.order == ListSortOrder::Forward;
        // Prefer the date ids the readers numbered; when there are none, sort by the cells of the
        // filled rows instead.
        const ColumnTextIds::Column *dates = read.textIds ? read.textIds->find(layout.dateColumn) : nullptr;
        const std::vector<int> order = dates ? listSortOrder(*dates, SortByDateTime, ascending)
                                             : listSortOrder(result.rows, layout.dateColumn, SortByDateTime, ascending);
        // Rows and numbers take the same permutation, so numbers keeps matching rows row for row.
        result.rows.permute(order);
        numbers = numbers.permuted(order);
        result.sorted = true;
    }
    result.numbers = std::move(numbers);
    return result;
}
