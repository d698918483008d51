#include "ledgers/ui/order_field_validator.h"

#include "common/text/gbk.h"

OrderFieldValidator::OrderFieldValidator(int byteWidth, QObject *parent)
    : QValidator(parent)
    , m_byteWidth(byteWidth)
{
}

QValidator::State OrderFieldValidator::validate(QString &input, int &) const
{
    if (!gbk::isRepresentable(input) || gbk::byteLength(input) > m_byteWidth)
        return Invalid;
    return Acceptable;
}

void OrderFieldValidator::fixup(QString &input) const
{
    QString kept;
    for (const QChar ch : input) {
        if (gbk::isRepresentable(QStringView(&ch, 1)))
            kept += ch;
    }
    input = gbk::truncateToBytes(kept, m_byteWidth);
}
