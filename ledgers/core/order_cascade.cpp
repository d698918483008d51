/*
 * Drives an order panel's fill cascade over a directory row store: each step matches rows on the
 * values already chosen and offers the next column's values. RowMatcher compares a row's leading
 * cells as UTF-8 bytes against the key. cascadeCandidates collects one step's values. runCascade
 * clears the later choices, then keeps taking single candidates into the key until a step finds
 * zero or several. findDirectoryEntry and withMissingParties scan the same store for a full-key
 * row and for parties that are not yet listed.
 */
#include "ledgers/core/order_cascade.h"

#include <QByteArray>
#include <QSet>

#include <array>

namespace {

int columnOf(CascadeStep step)
{
    // Items maps to the item column, and each later step to the column after it.
    return directory_columns::Item + int(step);
}

const QString &valueOf(const DirectoryEntryKey &key, int column)
{
    switch (column) {
    case directory_columns::Party:
        return key.party;
    case directory_columns::Item:
        return key.item;
    case directory_columns::Price:
        return key.price;
    case directory_columns::Unit:
        return key.unit;
    default:
        // Any other column, Contact included, yields the contact value.
        return key.contact;
    }
}

QString &valueOf(DirectoryEntryKey &key, int column)
{
    // Reuses the const overload's switch, so reading and writing map columns the same way.
    return const_cast<QString &>(valueOf(std::as_const(key), column));
}

// Compares cells as UTF-8 bytes: equal texts have equal bytes in the row store.
class RowMatcher {
public:
    // Each wanted value is encoded once here, so the test for each row compares bytes without
    // converting any cells.
    RowMatcher(const DirectoryEntryKey &key, int columns)
        : m_columns(columns)
    {
        for (int c = 0; c < columns; ++c)
            m_wanted[std::size_t(c)] = valueOf(key, c).toUtf8();
    }

    // Stops at the first column that differs; only columns below m_columns are compared.
    bool matches(const RowStore &rows, int row) const
    {
        for (int c = 0; c < m_columns; ++c) {
            if (rows.cellUtf8(row, c) != QByteArrayView(m_wanted[std::size_t(c)]))
                return false;
        }
        return true;
    }

private:
    int m_columns;
    std::array<QByteArray, 5> m_wanted;
};

} // namespace

QStringList cascadeCandidates(const RowStore &directory, CascadeStep step, const DirectoryEntryKey &chosen)
{
    const int column = columnOf(step);
    const RowMatcher matcher(chosen, column);
    QStringList candidates;
    // Only the Items step drops repeated values; the other steps keep one candidate per matching
    // row.
    QSet<QString> seen;
    for (int row = 0; row < directory.rowCount(); ++row) {
        if (!matcher.matches(directory, row))
            continue;
        QString value = directory.cell(row, column);
        if (step == CascadeStep::Items) {
            if (seen.contains(value))
                continue;
            seen.insert(value);
        }
        candidates.append(std::move(value));
    }
    return candidates;
}

std::vector<CascadeFill> runCascade(const RowStore &directory, CascadeStep first, DirectoryEntryKey &chosen)
{
    // Clears the column of `first` and every later one, so that earlier choices cannot narrow the
    // rows these steps match.
    for (int column = columnOf(first); column <= directory_columns::Contact; ++column)
        valueOf(chosen, column).clear();

    std::vector<CascadeFill> fills;
    for (int step = int(first); step <= int(CascadeStep::Contacts); ++step) {
        CascadeFill fill;
        fill.step = CascadeStep(step);
        fill.candidates = cascadeCandidates(directory, fill.step, chosen);
        // A single candidate is taken into `chosen` before the next step matches on it; zero or
        // several candidates end the cascade once this step is recorded.
        const bool single = fill.single();
        if (single)
            valueOf(chosen, columnOf(fill.step)) = fill.candidates.front();
        fills.push_back(std::move(fill));
        if (!single)
            break;
    }
    return fills;
}

int findDirectoryEntry(const RowStore &directory, const DirectoryEntryKey &key)
{
    // Matches on every column up to Contact, so only a row equal on all of them is found.
    const RowMatcher matcher(key, directory_columns::Contact + 1);
    for (int row = 0; row < directory.rowCount(); ++row) {
        if (matcher.matches(directory, row))
            return row;
    }
    return -1;
}

QStringList withMissingParties(QStringList parties, const RowStore &directory)
{
    // Seeded with the given parties, so neither they nor a party repeated across rows is appended;
    // repeats already in `parties` are kept.
    QSet<QString> present(parties.cbegin(), parties.cend());
    for (int row = 0; row < directory.rowCount(); ++row) {
        QString party = directory.cell(row, directory_columns::Party);
        if (present.contains(party))
            continue;
        present.insert(party);
        parties.append(std::move(party));
    }
    return parties;
}
