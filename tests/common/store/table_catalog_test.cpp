#include "common/store/table_catalog.h"

#include "common/text/gbk.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

quint32 u32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

double f64At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<double>(bytes.constData() + offset);
}

struct Descriptor {
    QString name;
    quint32 type, offset, width;
};

Descriptor descriptorAt(const QByteArray &image, int index)
{
    const int at = 116 + 72 * index;
    return {gbk::decodeZeroTerminated(image.mid(at, 20)), u32At(image, at + 20), u32At(image, at + 24),
            u32At(image, at + 28)};
}

} // namespace

TEST(TableTemplates, HeaderBytes)
{
    struct Case { TableId id; int size; quint32 kind; quint32 recordLength; quint32 fields; int hour, minute, second; };
    const Case cases[] = {
        {TableId::PurchaseDetail, 980, 1, 542, 12, 15, 23, 33},
        {TableId::MoldRecords, 980, 1, 542, 12, 15, 38, 3},
        {TableId::SalesDetail, 3644, 3, 912, 49, 15, 24, 59},
        {TableId::PurchaseDirectory, 548, 1, 364, 6, 15, 23, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(tableName(c.id).toStdString());
        const QByteArray image = emptyTableTemplate(c.id);
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(image.left(4), QByteArray("WEDB"));
        EXPECT_EQ(u32At(image, 0x04), 0x00010000u);
        const double stamp = 41499.0 + (c.hour * 3600 + c.minute * 60 + c.second) / 86400.0;
        EXPECT_NEAR(f64At(image, 0x08), stamp, 1e-9);
        EXPECT_EQ(u32At(image, 0x10), 0u);
        EXPECT_EQ(u32At(image, 0x14), c.kind);
        EXPECT_EQ(u32At(image, 0x18), c.recordLength);
        EXPECT_EQ(image.mid(0x1C, 84), QByteArray(84, '\0'));
        EXPECT_EQ(u32At(image, 0x70), c.fields);
    }
}

TEST(TableTemplates, DescriptorsFollowTheRecordLayouts)
{
    struct Case { TableId id; int index; const char16_t *name; quint32 type, offset, width; };
    const Case cases[] = {
        {TableId::PurchaseDetail, 0, u"进货时间", 8, 4, 0},
        {TableId::PurchaseDetail, 1, u"厂商地址", 10, 12, 120},
        {TableId::PurchaseDetail, 5, u"物品总额", 10, 252, 40},
        {TableId::PurchaseDetail, 11, u"读取方式", 10, 532, 10},
        {TableId::SalesDetail, 0, u"订单时间", 8, 4, 0},
        {TableId::SalesDetail, 4, u"十二码", 10, 232, 10},
        {TableId::SalesDetail, 12, u"二十码", 10, 312, 10},
        {TableId::SalesDetail, 13, u"二十一码", 10, 322, 10},
        {TableId::SalesDetail, 40, u"四十八码", 10, 592, 10},
        {TableId::SalesDetail, 41, u"物品数量", 10, 602, 20},
        {TableId::SalesDetail, 47, u"系统编码", 10, 892, 10},
        {TableId::SalesDetail, 48, u"读取方式", 10, 902, 10},
        {TableId::SalesDirectory, 0, u"厂商地址", 10, 4, 120},
        {TableId::SalesDirectory, 3, u"物品单位", 10, 224, 10},
        {TableId::SalesDirectory, 5, u"系统编码", 10, 354, 10},
    };
    for (const Case &c : cases) {
        const Descriptor d = descriptorAt(emptyTableTemplate(c.id), c.index);
        EXPECT_EQ(d.name, QString::fromUtf16(c.name));
        EXPECT_EQ(d.type, c.type) << d.name.toStdString();
        EXPECT_EQ(d.offset, c.offset) << d.name.toStdString();
        EXPECT_EQ(d.width, c.width) << d.name.toStdString();
    }
    // Each descriptor ends in 40 zero bytes.
    const QByteArray sales = emptyTableTemplate(TableId::SalesDetail);
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(sales.mid(116 + 72 * i + 32, 40), QByteArray(40, '\0')) << i;
}

TEST(TableTemplates, DirectoriesShareOneImageAndMoldRecordsDifferOnlyInStamp)
{
    const QByteArray directory = emptyTableTemplate(TableId::PurchaseDirectory);
    EXPECT_EQ(emptyTableTemplate(TableId::SalesDirectory), directory);
    EXPECT_EQ(emptyTableTemplate(TableId::MoldDirectory), directory);

    QByteArray purchase = emptyTableTemplate(TableId::PurchaseDetail);
    QByteArray mold = emptyTableTemplate(TableId::MoldRecords);
    EXPECT_NE(purchase.mid(8, 8), mold.mid(8, 8));
    purchase.replace(8, 8, QByteArray(8, '\0'));
    mold.replace(8, 8, QByteArray(8, '\0'));
    EXPECT_EQ(purchase, mold);
}

TEST(TableTemplates, SizeFieldNames)
{
    EXPECT_EQ(sizeFieldName(12), QStringLiteral("十二码"));
    EXPECT_EQ(sizeFieldName(19), QStringLiteral("十九码"));
    EXPECT_EQ(sizeFieldName(30), QStringLiteral("三十码"));
    EXPECT_EQ(sizeFieldName(35), QStringLiteral("三十五码"));
    EXPECT_EQ(sizeFieldName(48), QStringLiteral("四十八码"));
    EXPECT_TRUE(sizeFieldName(11).isEmpty());
    EXPECT_TRUE(sizeFieldName(49).isEmpty());
}
