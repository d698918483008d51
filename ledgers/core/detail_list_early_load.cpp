/*
 * Keeps the rows of a detail-list load run during the account open and hands them over to the
 * list's first load. The hand-over happens only if the table, record count, digit folding, side,
 * order and mode are unchanged since the load ran.
 */
#include "ledgers/core/detail_list_early_load.h"

std::optional<DetailListLoadResult> EarlyDetailListLoad::take(const RecordTable &table,
                                                              const DetailListLoadRequest &request,
                                                              bool censusFoldDigits)
{
    std::optional<DetailListLoadResult> result = std::exchange(m_result, std::nullopt);
    // Nothing writes between the open and the first load, but a changed table or settings file
    // (another order chosen meanwhile) must not show stale rows.
    if (!result || m_table != &table || result->recordCount != table.count() || censusFoldDigits != m_censusFoldDigits
        || result->request.side != request.side || result->request.order != request.order
        || result->request.mode != request.mode)
        return std::nullopt;
    // Fields outside the compared ones come from the caller's request, so the result carries the
    // request the list actually made.
    result->request = request;
    return result;
}

EarlyTableWork earlyDetailListLoad(TableId table, const DetailListLoadRequest &request, bool censusFoldDigits)
{
    EarlyTableWork work;
    work.table = table;
    work.run = [request, censusFoldDigits](const RecordTable &opened,
                                           const std::atomic<bool> &abandon) -> std::shared_ptr<EarlyTableResult> {
        auto early = std::make_shared<EarlyDetailListLoad>();
        early->m_table = &opened;
        early->m_censusFoldDigits = censusFoldDigits;
        DetailListLoadHooks hooks;
        hooks.read.censusFoldDigits = censusFoldDigits;
        hooks.cancel = &abandon;
        early->m_result = loadDetailList(opened, request, hooks);
        // A load abandoned midway gives no result at all, so take never hands over rows from an
        // interrupted read.
        if (abandon)
            return nullptr;
        return early;
    };
    return work;
}
