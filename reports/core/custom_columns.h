#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// A computed column of a print: its title and its formula over the printed columns of a row.
struct CustomColumn {
    QString title;
    QString formula;

    bool operator==(const CustomColumn &) const = default;
};

// The computed columns of the print settings window, in the order they were added. They live
// while the window is open and are never stored.
class CustomColumnList {
public:
    void append(const QString &title, const QString &formula) { m_columns.push_back({title, formula}); }
    // Removes the k-th column (0-based); false when there is none.
    bool removeAt(int k);
    void clear() { m_columns.clear(); }

    int size() const { return int(m_columns.size()); }
    bool isEmpty() const { return m_columns.empty(); }
    const CustomColumn &at(int k) const { return m_columns[std::size_t(k)]; }
    const std::vector<CustomColumn> &columns() const { return m_columns; }
    QStringList titles() const;

    bool operator==(const CustomColumnList &) const = default;

private:
    std::vector<CustomColumn> m_columns;
};

// The number a cell gives to a formula: the whole text as a decimal number with an optional
// exponent ("1e5" is 100000), else the number at its start ("12.5双" is 12.5), else 0.
double formulaCellNumber(QStringView cell);

// Replaces every "[" + headers[j] + "]" in the formula by the number of cells[j], written as a
// parenthesised decimal ("(-3)"), column by column from left to right. A reference that matches
// no header stays in the text. `headers` and `cells` are the table's columns left of the
// computed columns (the serial column when shown, then the printed columns).
QString substituteFormulaCells(const QString &formula, const QStringList &headers, const QStringList &cells);

// substituteFormulaCells for many rows under the same headers: which references the formula
// holds is found once, so each row only replaces those.
class FormulaSubstitution {
public:
    FormulaSubstitution(const QString &formula, const QStringList &headers);
    QString apply(const QStringList &cells) const;

private:
    struct Reference {
        qsizetype column = 0;
        QString text; // "[" + header + "]"
    };
    QString m_formula;
    std::vector<Reference> m_references;
};
