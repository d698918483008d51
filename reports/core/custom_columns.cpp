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
    QString text = formula;
    for (qsizetype j = 0; j < headers.size(); ++j) {
        const QString reference = u'[' + headers[j] + u']';
        if (!text.contains(reference))
            continue;
        const double value = j < cells.size() ? formulaCellNumber(cells[j]) : 0.0;
        text.replace(reference, u'(' + QString::number(value == 0 ? 0.0 : value, 'g', 17) + u')');
    }
    return text;
}
