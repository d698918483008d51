/*
 * Builds a directory entry's key, and its shown code and key, from the cells of one directory list
 * row.
 */
#include "ledgers/core/directory_entry_key.h"

#include "ledgers/core/directory_list_layout.h"

DirectoryEntryKey directoryEntryKey(const RowStore &directory, int row)
{
    using namespace directory_columns;
    // The cells are taken in the struct's field order: party, item, price, unit, contact.
    return {directory.cell(row, Party), directory.cell(row, Item), directory.cell(row, Price),
            directory.cell(row, Unit), directory.cell(row, Contact)};
}

ShownDirectoryEntry shownDirectoryEntry(const RowStore &directory, int row)
{
    // The code is kept beside the key because codes can repeat or be empty.
    return {directory.cell(row, directory_columns::Code), directoryEntryKey(directory, row)};
}
