#pragma once

#include "common/engine/record_table.h"
#include "common/store/ledger_side.h"
#include "ledgers/core/order_form.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// The values of the detail record that an order appends, one per field of `table` in field
// order: the date-time field gets `date` at midnight; 厂商地址, 配送物品, 物品单价, 物品单位 and
// 联系方式 the chosen entry; 物品数量, 物品总额, 发票单号 and 备注 the form's texts; the size
// fields the size texts as typed (sales); 系统编码 `code`; 读取方式 `recordKind`.
std::vector<FieldValue> orderRecordValues(const TableLayout &table, const OrderForm &form, QDate date,
                                          const QString &code, QStringView recordKind);

struct OrderAppendResult {
    TableError error = TableError::None;
    // With TextTooLong or NotGbk: the field whose value the table refused. Nothing was written.
    QString refusedField;
    QString code;    // the new record's 系统编码
    QStringList row; // the new record as a complete load shows it in the detail list

    bool appended() const { return error == TableError::None; }
};

// Appends the order to `table` (进货详细 or 销售详细 as `side` says) with the next 系统编码.
// Every value is checked against its field first, so that a refused value writes nothing; the
// appended record is read back and turned into its list row.
//
// Thread rules: runs on a job's worker; the table must not change meanwhile.
OrderAppendResult appendOrder(RecordTable &table, const OrderForm &form, QDate date, LedgerSide side);
