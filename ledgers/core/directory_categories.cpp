/*
 * Collects the distinct texts of a list column in order of first occurrence, and gathers a
 * directory's party, item and contact columns into a DirectoryCategories.
 */
#include "ledgers/core/directory_categories.h"

#include "common/lists/distinct_texts.h"
#include "ledgers/core/directory_list_layout.h"

QStringList distinctColumnTexts(const RowStore &rows, int column)
{
    // Equal UTF-8 bytes are equal texts: the store keeps every text exactly.
    DistinctTexts distinct;
    for (int r = 0; r < rows.rowCount(); ++r)
        distinct.idOf(rows.cellUtf8(r, column));
    QStringList texts;
    texts.reserve(distinct.size());
    // Texts are read back by id, from 0 up to size() − 1.
    for (int id = 0; id < distinct.size(); ++id)
        texts.append(QString::fromUtf8(distinct.text(id)));
    return texts;
}

DirectoryCategories directoryCategories(const RowStore &directory)
{
    using namespace directory_columns;
    // The three columns are taken in the struct's order: parties, items, contacts.
    return {distinctColumnTexts(directory, Party), distinctColumnTexts(directory, Item),
            distinctColumnTexts(directory, Contact)};
}
