#include "reports/core/custom_columns.h"

#include "common/text/number_text.h"

#include <cmath>

bool CustomColumnList::removeAt(int k)
{
    if (k < 0 || k >= size())
        return false;
    m_columns.erase(m_columns.begin() + k);
    return true;
}

QStringList CustomColumnList::titles() const
{
    QStringList titles;
    titles.reserve(size());
    for (const CustomColumn &column : m_columns)
        titles.append(column.title);
    return titles;
}

double formulaCellNumber(QStringView cell)
{
    bool ok = false;
    const double whole = cell.trimmed().toDouble(&ok);
    if (ok && std::isfinite(whole))
        return whole;
    return numberFromText(cell);
}

QString substituteFormulaCells(const QString &formula, const QStringList &headers, const QStringList &cells)
{
    return FormulaSubstitution(formula, headers).apply(cells);
}

FormulaSubstitution::FormulaSubstitution(const QString &formula, const QStringList &headers)
    : m_formula(formula)
{
    for (qsizetype j = 0; j < headers.size(); ++j) {
        QString reference = u'[' + headers[j] + u']';
        if (formula.contains(reference))
            m_references.push_back({j, std::move(reference)});
    }
}

QString FormulaSubstitution::apply(const QStringList &cells) const
{
    QString text = m_formula;
    for (const Reference &reference : m_references) {
        const double value = reference.column < cells.size() ? formulaCellNumber(cells[reference.column]) : 0.0;
        text.replace(reference.text, u'(' + QString::number(value == 0 ? 0.0 : value, 'g', 17) + u')');
    }
    return text;
}
