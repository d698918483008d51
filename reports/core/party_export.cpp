#include "reports/core/party_export.h"

#include "common/store/account.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/directory_load.h"

namespace {

// The directories' and lists' column that names the party (厂商地址).
constexpr int PartyColumn = 1;

QString unreadableText(LedgerSide side)
{
    return side == LedgerSide::Sales ? QStringLiteral("读取销售数据失败！有记录无法读取，没有导出任何内容。")
                                     : QStringLiteral("读取进货数据失败！有记录无法读取，没有导出任何内容。");
}

} // namespace

ExportedList exportedList(LedgerSide side)
{
    return side == LedgerSide::Sales ? ExportedList::SalesList : ExportedList::PurchaseList;
}

PartyExport preparePartyExport(const Account &account, LedgerSide side, const std::atomic<bool> *cancel)
{
    PartyExport result;
    const bool sales = side == LedgerSide::Sales;
    const TableId detailTable = sales ? TableId::SalesDetail : TableId::PurchaseDetail;
    const TableId directoryTable = sales ? TableId::SalesDirectory : TableId::PurchaseDirectory;
    if (!account.has(detailTable) || !account.has(directoryTable)) {
        result.error = unreadableText(side);
        return result;
    }

    const DirectoryLoadResult directory = loadDirectoryList(account.table(directoryTable), side, {}, cancel);
    DetailListLoadRequest request;
    request.side = side;
    request.mode = SalesLoadMode::Normal;
    request.order = ListSortOrder::Forward;
    DetailListLoadHooks hooks;
    hooks.cancel = cancel;
    DetailListLoadResult detail = loadDetailList(account.table(detailTable), request, hooks);
    if (!directory.complete || !detail.complete) {
        result.error = unreadableText(side);
        return result;
    }

    const DetailListLayout &layout = detailListLayout(side);
    QStringList titles;
    for (int column = 0; column < layout.columnCount(); ++column)
        titles.append(layout.title(column));
    result.plan.columns = exportColumns(exportedList(side), titles, filledColumns(detail.rows));
    result.plan.sheets = partySheets(detail.rows, PartyColumn, directory.categories.parties);
    result.rows = std::move(detail.rows);
    return result;
}
