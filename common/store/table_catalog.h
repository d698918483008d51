#pragma once

#include "common/engine/table_layout.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>

// The six tables of an account, in the order in which they are created and opened.
enum class TableId {
    PurchaseDetail,     // 进货详细
    MoldRecords,        // 模具管理 (purchase-detail layout; kept, never read by a feature)
    SalesDetail,        // 销售详细
    PurchaseDirectory,  // 进货目录
    SalesDirectory,     // 销售目录
    MoldDirectory,      // 模具目录
};

inline constexpr std::array<TableId, 6> AllTables = {
    TableId::PurchaseDetail, TableId::MoldRecords,    TableId::SalesDetail,
    TableId::PurchaseDirectory, TableId::SalesDirectory, TableId::MoldDirectory,
};

QString tableName(TableId id);     // "销售详细"
QString tableFileName(TableId id); // "销售详细.edb"
const TableLayout &tableLayout(TableId id);
// Whether `layout` carries the fields of `id`'s layout by name, type and width, in its order
// (where in the record they lie does not matter to any reader).
bool hasTableFields(const TableLayout &layout, TableId id);

// The byte image of the table's empty file: 980 bytes for the two purchase-detail tables,
// 3644 for 销售详细 and 548 for the three directories.
QByteArray emptyTableTemplate(TableId id);

// Field names shared by the record layouts.
namespace fields {
inline constexpr QStringView PurchaseDate = u"进货时间";
inline constexpr QStringView OrderDate = u"订单时间";
inline constexpr QStringView Party = u"厂商地址";
inline constexpr QStringView Item = u"配送物品";
inline constexpr QStringView UnitPrice = u"物品单价";
inline constexpr QStringView Quantity = u"物品数量";
inline constexpr QStringView Amount = u"物品总额";
inline constexpr QStringView Unit = u"物品单位";
inline constexpr QStringView InvoiceNumber = u"发票单号";
inline constexpr QStringView Contact = u"联系方式";
inline constexpr QStringView Remark = u"备注";
inline constexpr QStringView SystemCode = u"系统编码";
inline constexpr QStringView RecordKind = u"读取方式";
} // namespace fields

// The record kinds written by the order entries.
namespace record_kinds {
inline constexpr QStringView Purchase = u"进货";
inline constexpr QStringView Sales = u"销售";
} // namespace record_kinds

// Shoe sizes 12 .. 48, each with its quantity field 十二码 .. 四十八码.
inline constexpr int FirstSize = 12;
inline constexpr int LastSize = 48;
inline constexpr int SizeCount = LastSize - FirstSize + 1;
QString sizeFieldName(int size);
