#include "common/stats/sales_figures.h"

#include "common/store/table_catalog.h"

SalesFiguresReader::SalesFiguresReader(const TableLayout &layout)
    : m_orderDate(layout.fieldIndex(fields::OrderDate))
    , m_party(layout.fieldIndex(fields::Party))
    , m_item(layout.fieldIndex(fields::Item))
    , m_quantity(layout.fieldIndex(fields::Quantity))
    , m_amount(layout.fieldIndex(fields::Amount))
{
}

SalesFigures SalesFiguresReader::read(const Record &record) const
{
    SalesFigures figures;
    if (m_orderDate >= 0)
        figures.orderDate = record.dateTime(m_orderDate);
    if (m_party >= 0)
        figures.party = record.text(m_party);
    if (m_item >= 0)
        figures.item = record.text(m_item);
    if (m_quantity >= 0)
        figures.quantity = record.text(m_quantity);
    if (m_amount >= 0)
        figures.amount = record.text(m_amount);
    return figures;
}

void forEachSalesRecord(const RecordTable &salesDetail,
                        const std::function<void(int, const SalesFigures &)> &visit)
{
    const SalesFiguresReader reader(salesDetail.layout());
    salesDetail.scan([&](int n, const Record &record) {
        visit(n, reader.read(record));
        return true;
    });
}
