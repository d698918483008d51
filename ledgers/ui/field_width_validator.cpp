#include "ledgers/ui/field_width_validator.h"

#include "common/text/gbk.h"

FieldWidthValidator::FieldWidthValidator(int byteWidth, QObject *parent)
    : QValidator(parent)
    , m_byteWidth(byteWidth)
{
}

QValidator::State FieldWidthValidator::validate(QString &input, int &) const
{
    if (!gbk::isRepresentable(input) || gbk::byteLength(input) > m_byteWidth)
        return Invalid;
    return Acceptable;
}

void FieldWidthValidator::fixup(QString &input) const
{
    QString kept;
    for (const QChar ch : input) {
        if (gbk::isRepresentable(QStringView(&ch, 1)))
            kept += ch;
    }
    input = gbk::truncateToBytes(kept, m_byteWidth);
}
