#include "sales_detail_table.h"

#include "common/text/date_text.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTime>

namespace salesbench {
namespace {

// 12 -> 十二, 20 -> 二十, 37 -> 三十七: the size fields' names.
QString chineseNumber(int n)
{
    static const QStringList digits{QString(), QStringLiteral("一"), QStringLiteral("二"),
                                    QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                                    QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
                                    QStringLiteral("九")};
    const int tens = n / 10;
    return (tens == 1 ? QString() : digits[tens]) + QStringLiteral("十") + digits[n % 10];
}

const QStringList &parties()
{
    static const QStringList list{
        QStringLiteral("温州市鹿城区鸿达鞋业有限公司"), QStringLiteral("晋江市陈埭镇远航鞋服厂"),
        QStringLiteral("东莞市厚街镇恒丰鞋材贸易部"), QStringLiteral("成都武侯区女鞋之都金凤鞋厂"),
        QStringLiteral("台州温岭市泽国镇新大地鞋业"), QStringLiteral("莆田市荔城区华亭运动鞋厂"),
        QStringLiteral("广州白云区三元里皮具鞋材城二楼十八号"), QStringLiteral("重庆璧山区来凤街道老周鞋厂")};
    return list;
}

const QStringList &items()
{
    static const QStringList list{QStringLiteral("TPR大底/黑色"), QStringLiteral("PU发泡底/米白"),
                                  QStringLiteral("橡胶大底/咖啡"), QStringLiteral("EVA一次成型/灰"),
                                  QStringLiteral("MD组合底/白红"), QStringLiteral("PVC注塑底/杏色")};
    return list;
}

const QStringList &remarks()
{
    static const QStringList list{QString(), QStringLiteral("加急，月底前发货"), QStringLiteral("月结"),
                                  QStringLiteral("客户自提"), QStringLiteral("物流：中通快运到付")};
    return list;
}

} // namespace

TableLayout salesDetailLayout()
{
    TableLayout layout;
    layout.recordLength = 912;
    layout.headerKind = 3;
    layout.stamp = oleDateFromDateTime(QDateTime(QDate(2013, 8, 13), QTime(15, 24, 59)));
    auto text = [&](const QString &name, quint32 offset, quint32 width) {
        layout.fields.push_back({name, FieldType::Text, offset, width});
    };
    layout.fields.push_back({QStringLiteral("订单时间"), FieldType::DateTime, 4, 8});
    text(QStringLiteral("厂商地址"), 12, 120);
    text(QStringLiteral("配送物品"), 132, 80);
    text(QStringLiteral("物品单价"), 212, 20);
    for (int size = 12; size <= 48; ++size)
        text(chineseNumber(size) + QStringLiteral("码"), 232 + 10 * quint32(size - 12), 10);
    text(QStringLiteral("物品数量"), 602, 20);
    text(QStringLiteral("物品总额"), 622, 40);
    text(QStringLiteral("物品单位"), 662, 10);
    text(QStringLiteral("发票单号"), 672, 20);
    text(QStringLiteral("联系方式"), 692, 120);
    text(QStringLiteral("备注"), 812, 80);
    text(QStringLiteral("系统编码"), 892, 10);
    text(QStringLiteral("读取方式"), 902, 10);
    return layout;
}

std::vector<FieldValue> salesDetailValues(int code)
{
    std::vector<FieldValue> values;
    values.reserve(49);
    values.emplace_back(QDateTime(QDate(2020, 1, 1).addDays(code % 1500), QTime(0, 0)));
    values.emplace_back(parties()[code % parties().size()]);
    values.emplace_back(QStringLiteral("A%1/%2").arg(1000 + code % 700).arg(items()[code % items().size()]));
    const double price = 8.5 + (code % 40) * 0.5;
    values.emplace_back(QString::number(price, 'f', 2));
    int quantity = 0;
    for (int size = 12; size <= 48; ++size) {
        const int pairs = (code * 7 + size * 13) % 240;
        quantity += pairs;
        values.emplace_back(QString::number(pairs));
    }
    values.emplace_back(QString::number(quantity));
    values.emplace_back(QString::number(quantity * price, 'f', 2));
    values.emplace_back(QStringLiteral("双"));
    values.emplace_back(QStringLiteral("XS%1").arg(code, 10, 10, QLatin1Char('0')));
    values.emplace_back(QStringLiteral("陈经理 139%1").arg(code % 100000000, 8, 10, QLatin1Char('0')));
    values.emplace_back(remarks()[code % remarks().size()]);
    values.emplace_back(QString::number(code));
    values.emplace_back(QStringLiteral("销售"));
    return values;
}

bool writeSalesDetailTable(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(emptyTableImage(salesDetailLayout())) < 0)
        return false;
    file.close();
    auto opened = RecordTable::open(path, QString());
    if (!opened.table)
        return false;
    for (int code = 1; code <= count; ++code) {
        if (opened.table->append(salesDetailValues(code)) != TableError::None)
            return false;
    }
    return true;
}

} // namespace salesbench
