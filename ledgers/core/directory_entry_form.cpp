/*
 * Checks an entry panel's five texts for blanks, and finds the first directory list row whose
 * column holds an exact text.
 */
#include "ledgers/core/directory_entry_form.h"

bool hasEmptyField(const DirectoryEntryKey &key)
{
    // One empty text among the five is enough.
    return key.party.isEmpty() || key.item.isEmpty() || key.price.isEmpty() || key.unit.isEmpty()
        || key.contact.isEmpty();
}

int findDirectoryRow(const RowStore &directory, int column, QStringView text)
{
    for (int r = 0; r < directory.rowCount(); ++r) {
        // A linear scan where the first match wins; later rows with the same text are never
        // reached.
        if (directory.cell(r, column) == text)
            return r;
    }
    return -1;
}
