#pragma once

#include "common/store/account.h"
#include "ledgers/core/detail_list_load.h"

#include <memory>

// A detail list's load run while the account opens (Account::open's early work): the login reads
// the sales list once 销售详细 has opened, while the other tables still derive their keys, and the
// list's first load takes the rows instead of reading the table again.
class EarlyDetailListLoad : public EarlyTableResult {
public:
    // The load's result when it was made for `table` as it is now, with `request`'s order and
    // mode and with the census folding digits as `censusFoldDigits` says; otherwise nothing and
    // the caller reads the table itself. Once: the rows are moved out.
    std::optional<DetailListLoadResult> take(const RecordTable &table, const DetailListLoadRequest &request,
                                             bool censusFoldDigits);

private:
    friend EarlyTableWork earlyDetailListLoad(TableId, const DetailListLoadRequest &, bool);

    const RecordTable *m_table = nullptr;
    bool m_censusFoldDigits = false;
    std::optional<DetailListLoadResult> m_result;
};

// The work that loads `table` (进货详细 or 销售详细) as loadDetailList(table, request) with the
// census folding digits as `censusFoldDigits` says (what the list's font asks for). The request
// is peeked, not prepared: the list's own load still writes the settings back.
EarlyTableWork earlyDetailListLoad(TableId table, const DetailListLoadRequest &request, bool censusFoldDigits);
