#pragma once

#include "common/lists/row_store.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

// What column fitting needs to know about a list's cells, without any widget: per column,
// whether any cell holds text (a blank counts as text), and the few texts most likely to be the
// widest. Texts are ranked by an estimate (one unit per ASCII character, two per other
// character); the view measures only these candidates with its font, so a fitting costs the
// same for ten rows as for a million.
struct ColumnContent {
    std::vector<bool> hasText;
    std::vector<QStringList> widest; // per column, the distinct candidate texts, widest estimate first

    int columnCount() const { return int(hasText.size()); }
};

// Collects ColumnContent over rows of one store. The cells' bytes are referred to, not copied,
// until result(): the store must not change between addRows() and result().
class ColumnContentScanner {
public:
    static constexpr int DefaultCandidates = 16;

    explicit ColumnContentScanner(int columnCount, int candidates = DefaultCandidates);

    // Rows first..last, 0-based and inclusive.
    void addRows(const RowStore &rows, int first, int last);
    // Takes in what another scanner of the same store has seen.
    void merge(const ColumnContentScanner &other);
    ColumnContent result() const;

private:
    struct Candidate {
        int units = 0;
        QByteArrayView utf8;
    };
    struct Column {
        bool hasText = false;
        int floor = 0; // once the list is full, only texts of more units than this enter
        std::vector<Candidate> candidates;
    };
    void offer(Column &column, int units, QByteArrayView utf8) const;

    int m_candidates;
    std::vector<Column> m_columns;
};

// ColumnContent of all rows; large stores are scanned by several threads at once.
ColumnContent measureColumnContent(const RowStore &rows);

// The columns that hiding the empty ones hides: every column without text except keepColumn
// (-1 keeps none).
std::vector<int> emptyColumnsToHide(const ColumnContent &content, int keepColumn);
