/*
 * Shared fixtures for the engine tests. They provide two table layouts with fixed field offsets
 * and stamps, purchase records generated from a numeric code, raw file read and write helpers, and
 * TableFolder, which creates and fills tables in a temporary folder. Tests create tables through
 * TableFolder, reopen them with openOrFail and read them back with codesOf. The PurchaseField
 * indexes must match the field order of purchaseLayout.
 */
#pragma once

#include "common/engine/record_table.h"
#include "common/engine/table_layout.h"
#include "common/text/date_text.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <vector>

namespace enginetest {

// The purchase-detail layout: a date-time, then eleven texts; 542-byte records.
inline TableLayout purchaseLayout()
{
    TableLayout layout;
    // The fields pack back to back from offset 4: 4 + 8 = 12, 12 + 120 = 132, and so on up to 读取方式
    // at 532, which ends at 532 + 10 = 542, the record length.
    layout.recordLength = 542;
    layout.headerKind = 1;
    layout.stamp = oleDateFromDateTime(QDateTime(QDate(2013, 8, 13), QTime(15, 23, 33)));
    const auto text = [&](const char16_t *name, quint32 offset, quint32 width) {
        layout.fields.push_back({QString::fromUtf16(name), FieldType::Text, offset, width});
    };
    layout.fields.push_back({QStringLiteral("进货时间"), FieldType::DateTime, 4, 8});
    text(u"厂商地址", 12, 120);
    text(u"配送物品", 132, 80);
    text(u"物品单价", 212, 20);
    text(u"物品数量", 232, 20);
    text(u"物品总额", 252, 40);
    text(u"物品单位", 292, 10);
    text(u"发票单号", 302, 20);
    text(u"联系方式", 322, 120);
    text(u"备注", 442, 80);
    text(u"系统编码", 522, 10);
    text(u"读取方式", 532, 10);
    return layout;
}

// The directory layout: six texts, 364-byte records.
inline TableLayout directoryLayout()
{
    TableLayout layout;
    // The same packing from offset 4 applies here: 系统编码 starts at 354 and ends at 364, the record
    // length.
    layout.recordLength = 364;
    layout.stamp = oleDateFromDateTime(QDateTime(QDate(2013, 8, 13), QTime(15, 23, 7)));
    layout.fields = {{QStringLiteral("厂商地址"), FieldType::Text, 4, 120},
                     {QStringLiteral("配送物品"), FieldType::Text, 124, 80},
                     {QStringLiteral("物品单价"), FieldType::Text, 204, 20},
                     {QStringLiteral("物品单位"), FieldType::Text, 224, 10},
                     {QStringLiteral("联系方式"), FieldType::Text, 234, 120},
                     {QStringLiteral("系统编码"), FieldType::Text, 354, 10}};
    return layout;
}

// These are positions in purchaseLayout's field list. Indexes 3, 4, 5 and 7 (price, quantity,
// total, invoice) have no name here.
enum PurchaseField { Date = 0, Party = 1, Item = 2, Unit = 6, Contact = 8, Remark = 9, Code = 10, Kind = 11 };

inline QDateTime dayOf(int n)
{
    // Counts n days from a fixed start, at midnight, so each code gets its own date.
    return QDateTime(QDate(2024, 1, 1).addDays(n), QTime(0, 0));
}

// A plausible purchase record whose 系统编码 is `code`.
inline std::vector<FieldValue> purchaseValues(int code, const QString &party = QStringLiteral("温州鹿城鞋材厂"))
{
    // The values follow purchaseLayout's field order. For example, code 3 gives quantity 103,
    // total 103 × 12.5 = 1287.5, invoice FP000003 (zero-padded to six digits), remark 第3批 and 系统编码
    // "3".
    return {dayOf(code),
            party,
            QStringLiteral("TPR大底/黑色/%1").arg(code),
            QStringLiteral("12.5"),
            QString::number(100 + code),
            QString::number((100 + code) * 12.5),
            QStringLiteral("双"),
            QStringLiteral("FP%1").arg(code, 6, 10, QLatin1Char('0')),
            QStringLiteral("王经理 13800138000"),
            QStringLiteral("第%1批").arg(code),
            QString::number(code),
            QStringLiteral("进货")};
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty array rather than an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The file is truncated first, and a short write counts as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A temporary folder with helpers to create and open tables in it.
class TableFolder {
public:
    QString path(const QString &name) const { return m_dir.filePath(name + QStringLiteral(".edb")); }

    QString createEmpty(const QString &name, const TableLayout &layout = purchaseLayout()) const
    {
        const QString file = path(name);
        EXPECT_TRUE(writeFile(file, emptyTableImage(layout)));
        return file;
    }

    // A table holding records with codes 1 .. count; protected with `password` when given.
    std::unique_ptr<RecordTable> create(const QString &name, int count,
                                        const std::optional<QString> &password = std::nullopt) const
    {
        // The table is opened without a password. Any password is set before the first append, so
        // every record is written under it.
        auto table = RecordTable::open(createEmpty(name), QString()).table;
        EXPECT_TRUE(table);
        // The EXPECT has already recorded the failure; returning null lets the caller's ASSERT
        // stop the test.
        if (!table)
            return nullptr;
        if (password) {
            EXPECT_EQ(table->setPassword(*password, KdfCost::minimal()), TableError::None);
        }
        for (int code = 1; code <= count; ++code)
            EXPECT_EQ(table->append(purchaseValues(code)), TableError::None);
        return table;
    }

    const QTemporaryDir &dir() const { return m_dir; }

private:
    QTemporaryDir m_dir;
};

inline std::unique_ptr<RecordTable> openOrFail(const QString &path, const QString &password,
                                               RecordTable::Access access = RecordTable::Access::ReadWrite)
{
    auto result = RecordTable::open(path, password, access);
    // A failed open is reported together with its path but does not stop the test; the caller then
    // gets a null table.
    EXPECT_EQ(result.error, TableError::None) << path.toStdString();
    return std::move(result.table);
}

inline std::vector<QString> codesOf(const RecordTable &table)
{
    std::vector<QString> codes;
    // The visitor returns true at every record and collects each code in the order the scan visits
    // them.
    table.scan([&](int, const Record &record) {
        codes.push_back(record.text(Code));
        return true;
    });
    return codes;
}

} // namespace enginetest
