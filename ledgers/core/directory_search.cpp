#include "ledgers/core/directory_search.h"

#include "common/text/typed_pattern.h"
#include "ledgers/core/directory_list_layout.h"

QString searchHitLine(const RowStore &directory, int row)
{
    using namespace directory_columns;
    return directory.cell(row, Party) + u'；' + directory.cell(row, Item) + u'；' + directory.cell(row, Contact)
        + u'丨' + directory.cell(row, Code);
}

std::vector<DirectorySearchHit> searchDirectory(const RowStore &directory, QStringView typed)
{
    using namespace directory_columns;
    std::vector<DirectorySearchHit> hits;
    const TypedPattern pattern(typed);
    if (!pattern.isValid())
        return hits;
    for (int r = 0; r < directory.rowCount(); ++r) {
        const bool hit = pattern.matches(directory.cell(r, Party)) || pattern.matches(directory.cell(r, Item))
            || pattern.matches(directory.cell(r, Contact));
        if (hit)
            hits.push_back({r, searchHitLine(directory, r), directory.cell(r, Code)});
    }
    return hits;
}

int findDirectoryRowByCode(const RowStore &directory, QStringView code)
{
    const QByteArray wanted = code.toUtf8();
    for (int r = 0; r < directory.rowCount(); ++r) {
        if (directory.cellUtf8(r, directory_columns::Code) == QByteArrayView(wanted))
            return r;
    }
    return -1;
}
