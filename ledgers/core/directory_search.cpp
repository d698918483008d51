#include "ledgers/core/directory_search.h"

#include "common/text/typed_pattern.h"
#include "ledgers/core/directory_list_layout.h"

std::vector<DirectorySearchRow> directorySearchRows(const RowStore &directory)
{
    using namespace directory_columns;
    std::vector<DirectorySearchRow> rows;
    rows.reserve(std::size_t(directory.rowCount()));
    for (int r = 0; r < directory.rowCount(); ++r)
        rows.push_back({directory.cell(r, Party), directory.cell(r, Item), directory.cell(r, Contact),
                        directory.cell(r, Code)});
    return rows;
}

QString searchHitLine(const DirectorySearchRow &row)
{
    return row.party + u'；' + row.item + u'；' + row.contact + u'丨' + row.code;
}

QString searchHitLine(const RowStore &directory, int row)
{
    using namespace directory_columns;
    return searchHitLine(
        {directory.cell(row, Party), directory.cell(row, Item), directory.cell(row, Contact), directory.cell(row, Code)});
}

std::vector<DirectorySearchHit> searchDirectory(const std::vector<DirectorySearchRow> &rows, QStringView typed,
                                                const std::atomic<bool> *cancel)
{
    std::vector<DirectorySearchHit> hits;
    const TypedPattern pattern(typed);
    if (!pattern.isValid())
        return hits;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return {};
        const DirectorySearchRow &row = rows[r];
        bool hit = false;
        for (const QString *cell : {&row.party, &row.item, &row.contact}) {
            const TypedPattern::Outcome outcome = pattern.test(*cell);
            if (outcome == TypedPattern::Outcome::OverLimit)
                return {};
            if (outcome == TypedPattern::Outcome::Match) {
                hit = true;
                break;
            }
        }
        if (hit)
            hits.push_back({int(r), searchHitLine(row)});
    }
    return hits;
}

std::vector<DirectorySearchHit> searchDirectory(const RowStore &directory, QStringView typed)
{
    return searchDirectory(directorySearchRows(directory), typed);
}

int findDirectoryRowOfHit(const RowStore &directory, const DirectorySearchHit &hit)
{
    if (hit.row >= 0 && hit.row < directory.rowCount() && searchHitLine(directory, hit.row) == hit.line)
        return hit.row;
    for (int r = 0; r < directory.rowCount(); ++r) {
        if (searchHitLine(directory, r) == hit.line)
            return r;
    }
    return -1;
}
