#include "common/store/table_catalog.h"

#include "common/text/date_text.h"

#include <QStringList>

namespace {

double stamp(int hour, int minute, int second)
{
    return oleDateFromDateTime(QDateTime(QDate(2013, 8, 13), QTime(hour, minute, second), Qt::UTC));
}

struct LayoutBuilder {
    TableLayout layout;
    quint32 next = edb::RecordPrefixSize;

    LayoutBuilder &date(QStringView name)
    {
        layout.fields.push_back({name.toString(), FieldType::DateTime, next, 0});
        next += 8;
        return *this;
    }
    LayoutBuilder &text(QStringView name, quint32 width)
    {
        layout.fields.push_back({name.toString(), FieldType::Text, next, width});
        next += width;
        return *this;
    }
    TableLayout done(double createdAt, quint32 headerKind)
    {
        layout.recordLength = next;
        layout.stamp = createdAt;
        layout.headerKind = headerKind;
        return layout;
    }
};

TableLayout purchaseDetailLayout(double createdAt)
{
    return LayoutBuilder()
        .date(fields::PurchaseDate)
        .text(fields::Party, 120)
        .text(fields::Item, 80)
        .text(fields::UnitPrice, 20)
        .text(fields::Quantity, 20)
        .text(fields::Amount, 40)
        .text(fields::Unit, 10)
        .text(fields::InvoiceNumber, 20)
        .text(fields::Contact, 120)
        .text(fields::Remark, 80)
        .text(fields::SystemCode, 10)
        .text(fields::RecordKind, 10)
        .done(createdAt, 1);
}

TableLayout salesDetailLayout()
{
    LayoutBuilder b;
    b.date(fields::OrderDate).text(fields::Party, 120).text(fields::Item, 80).text(fields::UnitPrice, 20);
    for (int size = FirstSize; size <= LastSize; ++size)
        b.text(sizeFieldName(size), 10);
    return b.text(fields::Quantity, 20)
        .text(fields::Amount, 40)
        .text(fields::Unit, 10)
        .text(fields::InvoiceNumber, 20)
        .text(fields::Contact, 120)
        .text(fields::Remark, 80)
        .text(fields::SystemCode, 10)
        .text(fields::RecordKind, 10)
        .done(stamp(15, 24, 59), 3);
}

TableLayout directoryLayout()
{
    return LayoutBuilder()
        .text(fields::Party, 120)
        .text(fields::Item, 80)
        .text(fields::UnitPrice, 20)
        .text(fields::Unit, 10)
        .text(fields::Contact, 120)
        .text(fields::SystemCode, 10)
        .done(stamp(15, 23, 7), 1);
}

} // namespace

QString tableName(TableId id)
{
    switch (id) {
    case TableId::PurchaseDetail: return QStringLiteral("进货详细");
    case TableId::MoldRecords: return QStringLiteral("模具管理");
    case TableId::SalesDetail: return QStringLiteral("销售详细");
    case TableId::PurchaseDirectory: return QStringLiteral("进货目录");
    case TableId::SalesDirectory: return QStringLiteral("销售目录");
    case TableId::MoldDirectory: return QStringLiteral("模具目录");
    }
    return {};
}

QString tableFileName(TableId id)
{
    return tableName(id) + QStringLiteral(".edb");
}

const TableLayout &tableLayout(TableId id)
{
    static const TableLayout purchase = purchaseDetailLayout(stamp(15, 23, 33));
    static const TableLayout mold = purchaseDetailLayout(stamp(15, 38, 3));
    static const TableLayout sales = salesDetailLayout();
    static const TableLayout directory = directoryLayout();
    switch (id) {
    case TableId::PurchaseDetail: return purchase;
    case TableId::MoldRecords: return mold;
    case TableId::SalesDetail: return sales;
    case TableId::PurchaseDirectory:
    case TableId::SalesDirectory:
    case TableId::MoldDirectory: return directory;
    }
    return directory;
}

bool hasTableFields(const TableLayout &layout, TableId id)
{
    const std::vector<FieldDef> &own = tableLayout(id).fields;
    if (layout.fields.size() != own.size())
        return false;
    for (std::size_t i = 0; i < own.size(); ++i) {
        const FieldDef &found = layout.fields[i];
        if (found.name != own[i].name || found.type != own[i].type || found.storedWidth() != own[i].storedWidth())
            return false;
    }
    return true;
}

QByteArray emptyTableTemplate(TableId id)
{
    return emptyTableImage(tableLayout(id));
}

QString sizeFieldName(int size)
{
    static const QStringList names = [] {
        const QString digits = QStringLiteral("零一二三四五六七八九");
        QStringList list;
        for (int s = FirstSize; s <= LastSize; ++s) {
            QString name;
            if (s / 10 > 1)
                name += digits[s / 10];
            name += u'十';
            if (s % 10)
                name += digits[s % 10];
            list << name + u'码';
        }
        return list;
    }();
    if (size < FirstSize || size > LastSize)
        return {};
    return names[size - FirstSize];
}
