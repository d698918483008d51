/*
 * Creates a new account folder with its tables and default settings, then fills the purchase and
 * sales directories and detail tables with pseudo-random records. All records come from one
 * `Generator` seeded with `options.seed`, so a given seed and set of options always yield the same
 * data. The result is an empty string on success or a message naming the failure. Writing stops at
 * the first failure, leaving whatever was already written in the folder. With `largeFigures`, one
 * long-named party and one record with a very large quantity are added to each side.
 */
#include "tools/demo/demo_account.h"

#include "common/store/account.h"
#include "common/store/account_settings.h"
#include "common/store/paths.h"
#include "common/text/number_text.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One directory row; its fields are copied into every detail record that picks it.
struct Offer {
    QString party, item, price, unit, contact;
};

const QStringList Places = {u"温州"_s, u"瑞安"_s, u"晋江"_s, u"莆田"_s, u"东莞"_s, u"成都"_s,
                            u"泉州"_s, u"台州"_s, u"揭阳"_s, u"福清"_s, u"鹿城"_s, u"龙湾"_s};
const QStringList Names = {u"华辰"_s, u"鑫源"_s, u"永盛"_s, u"金马"_s, u"红蜻蜓"_s, u"宏达"_s,
                           u"联发"_s, u"步步高"_s, u"富康"_s, u"恒丰"_s, u"嘉禾"_s, u"新时代"_s};
const QStringList CustomerKinds = {u"鞋业"_s, u"鞋厂"_s, u"制鞋有限公司"_s, u"鞋材商行"_s};
const QStringList SupplierKinds = {u"橡胶厂"_s, u"化工"_s, u"模具厂"_s, u"材料行"_s};
const QStringList Colours = {u"黑"_s, u"白"_s, u"米"_s, u"棕"_s, u"灰"_s, u"红"_s};
const QStringList Materials = {u"橡胶"_s, u"TPR颗粒"_s, u"PU原料"_s, u"EVA片材"_s, u"色母"_s, u"脱模剂"_s};
// Three of the seven entries are empty, so most records carry no remark.
const QStringList Remarks = {QString(), QString(), QString(), u"加急"_s, u"月结"_s, u"已付定金"_s, u"补单"_s};

// The parties and lines of DemoAccountOptions::largeFigures.
const Offer LargeCustomer{u"温州市鹿城区双屿街道鞋都工业园区华辰鞋业制造有限公司"_s, u"Z999/黑"_s, u"8.5"_s, u"双"_s,
                          u"0577-88886666"_s};
const Offer LargeSupplier{u"东莞市厚街镇橡胶化工原料批发贸易有限公司"_s, u"橡胶"_s, u"12.75"_s, u"公斤"_s,
                          u"0769-85551234"_s};
// Kept as text because they exceed any int; the amounts below go through `numberFromText`.
const QString LargeSalesQuantity = u"123456789012345"_s;
const QString LargePurchaseQuantity = u"123456789012345.25"_s;

class Generator {
public:
    explicit Generator(quint32 seed) : m_random(seed) {}

    // Returns 0 to n-1. n must be positive, so `pick` needs a non-empty list.
    int upTo(int n) { return int(m_random.bounded(n)); }
    const QString &pick(const QStringList &list) { return list[upTo(int(list.size()))]; }

    // Gives "1", then 30 to 89, then 8 digits, 11 digits in all. For example, draws 5 and 0 give
    // 13510000000.
    QString phone() { return u"1"_s + QString::number(30 + upTo(60)) + QString::number(10000000 + upTo(89999999)); }
    // Counts in tenths from `low` up to `high` − 0.1. For example, in `price(3, 12)` a draw of 55
    // gives (30 + 55) / 10 = 8.5.
    QString price(int low, int high) { return textFromNumber((low * 10 + upTo((high - low) * 10)) / 10.0); }

    std::vector<Offer> offers(int parties, const QStringList &kinds, bool soles, const QString &unit)
    {
        std::vector<Offer> list;
        for (int p = 0; p < parties; ++p) {
            // Names from the 40th party on get their index appended, so those are distinct from
            // one another; earlier names can repeat.
            const QString party = pick(Places) + pick(Names) + pick(kinds) + (p >= 40 ? QString::number(p) : QString());
            const QString contact = phone();
            const int items = 1 + upTo(soles ? 6 : 3);
            for (int i = 0; i < items; ++i) {
                // For example, letter draw 2, number draw 122 and colour 黑 give "C123/黑".
                const QString item = soles ? QStringLiteral("%1%2/%3").arg(QChar(u'A' + upTo(6))).arg(upTo(400) + 1).arg(pick(Colours))
                                           : pick(Materials);
                list.push_back({party, item, soles ? price(3, 12) : price(8, 40), unit, contact});
            }
        }
        return list;
    }

    QDateTime day(int firstYear, int years)
    {
        // Midnight UTC, 0 to 365·years − 1 days after 1 January of `firstYear`.
        return QDateTime(QDate(firstYear, 1, 1).addDays(upTo(365 * years)), QTime(0, 0), Qt::UTC);
    }

private:
    QRandomGenerator m_random;
};

QString failure(const QString &what, TableError error)
{
    return what + QStringLiteral(": ") + describeTableError(error);
}

} // namespace

QString writeDemoAccount(const DemoAccountOptions &options)
{
    if (!isPlainAccountName(options.accountName))
        return QStringLiteral("not a plain account name: ") + options.accountName;
    const QString folder = QDir(options.dataRoot).filePath(options.accountName) + u'/';
    // An existing folder is refused, so nothing is ever written into an existing account.
    if (QDir(folder).exists())
        return QStringLiteral("the account folder exists already: ") + folder;
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create ") + folder;
    if (const auto created = createMissingTables(folder, options.password, options.kdfCost); created.error != TableError::None)
        return failure(tableName(created.failedTable), created.error);
    if (!AccountSettings(folder).writeNewAccountDefaults())
        return QStringLiteral("cannot write the settings file");

    // The tables are reopened with the same password before any records are added.
    auto opened = Account::open(folder, options.password);
    if (!opened.account)
        return failure(tableName(opened.failedTable), opened.error);
    Account &account = *opened.account;
    Generator gen(options.seed);

    // Appends the offers in order, numbering them 1, 2, 3… in the last field, and stops at the
    // first error.
    const auto writeDirectory = [&](TableId id, const std::vector<Offer> &offers) -> QString {
        RecordTable &table = account.table(id);
        int code = 0;
        for (const Offer &o : offers) {
            const TableError e = table.append({o.party, o.item, o.price, o.unit, o.contact, QString::number(++code)});
            if (e != TableError::None)
                return failure(tableName(id), e);
        }
        return {};
    };
    // The large parties go last, so their numbers follow the generated ones.
    std::vector<Offer> suppliers = gen.offers(12, SupplierKinds, false, u"公斤"_s);
    std::vector<Offer> customers = gen.offers(60, CustomerKinds, true, u"双"_s);
    if (options.largeFigures) {
        suppliers.push_back(LargeSupplier);
        customers.push_back(LargeCustomer);
    }
    if (QString e = writeDirectory(TableId::PurchaseDirectory, suppliers); !e.isEmpty())
        return e;
    if (QString e = writeDirectory(TableId::SalesDirectory, customers); !e.isEmpty())
        return e;

    RecordTable &purchases = account.table(TableId::PurchaseDetail);
    for (int n = 1; n <= options.purchaseRecords; ++n) {
        // Picks a directory row, not a party, so parties with more items turn up more often.
        const Offer &o = suppliers[gen.upTo(int(suppliers.size()))];
        const int quantity = 10 + gen.upTo(990);
        const TableError e = purchases.append({
            gen.day(2021, 6), o.party, o.item, o.price, QString::number(quantity),
            textFromNumber(quantity * numberFromText(o.price)), o.unit,
            QStringLiteral("JH%1").arg(100000 + n), o.contact, gen.pick(Remarks), QString::number(n), u"进货"_s});
        if (e != TableError::None)
            return failure(tableName(TableId::PurchaseDetail), e);
    }

    if (options.largeFigures) {
        const Offer &o = LargeSupplier;
        // Numbered right after the generated purchases.
        const TableError e = purchases.append({
            QDateTime(QDate(2024, 5, 20), QTime(0, 0), Qt::UTC), o.party, o.item, o.price, LargePurchaseQuantity,
            textFromNumber(numberFromText(LargePurchaseQuantity) * numberFromText(o.price)), o.unit,
            u"JH999999"_s, o.contact, u"大宗"_s, QString::number(options.purchaseRecords + 1), u"进货"_s});
        if (e != TableError::None)
            return failure(tableName(TableId::PurchaseDetail), e);
    }

    RecordTable &sales = account.table(TableId::SalesDetail);
    // Field layout: 0 date, 1 party, 2 item, 3 price, 4 to 40 the quantities for sizes 12 to 48,
    // 41 total, 42 amount, then unit, order number, contact, remark, record number and kind. The
    // vector is reused, and the loop rewrites every field each time.
    std::vector<FieldValue> values(49);
    // Stays 2024 when no sales records are asked for.
    int firstSalesYear = 2024;
    for (int n = 1; n <= options.salesRecords; ++n) {
        const Offer &o = customers[gen.upTo(int(customers.size()))];
        const QDateTime day = gen.day(2021, 6);
        if (n == 1)
            firstSalesYear = day.date().year();
        values[0] = day;
        values[1] = o.party;
        values[2] = o.item;
        values[3] = o.price;
        int quantity = 0;
        for (int size = 12; size <= 48; ++size) {
            // Most orders are for the common sizes 35 .. 42; children's and large sizes are rare.
            const bool common = size >= 35 && size <= 42;
            int q = 0;
            // Common sizes get a quantity of 20 to 219 with 80% chance; the others get 5 to 44
            // with 3% chance.
            if (common ? gen.upTo(10) < 8 : gen.upTo(100) < 3)
                q = (common ? 20 : 5) + gen.upTo(common ? 200 : 40);
            // For example, size 12 lands in field 4 and size 48 in field 40.
            values[4 + size - 12] = q ? QString::number(q) : QString();
            quantity += q;
        }
        // Can be 0 when no size was drawn.
        values[41] = QString::number(quantity);
        values[42] = textFromNumber(quantity * numberFromText(o.price));
        values[43] = o.unit;
        values[44] = QStringLiteral("XS%1").arg(200000 + n);
        values[45] = o.contact;
        values[46] = gen.pick(Remarks);
        values[47] = QString::number(n);
        values[48] = u"销售"_s;
        if (const TableError e = sales.append(values); e != TableError::None)
            return failure(tableName(TableId::SalesDetail), e);
    }
    if (options.largeFigures) {
        // A quantity typed into the order's quantity edit: the size edits stay empty.
        const Offer &o = LargeCustomer;
        // Clears the size quantities left by the last generated record.
        std::fill(values.begin() + 4, values.begin() + 41, FieldValue(QString()));
        // In the year of the first record: the year the statistics page lists first.
        values[0] = QDateTime(QDate(firstSalesYear, 6, 18), QTime(0, 0), Qt::UTC);
        values[1] = o.party;
        values[2] = o.item;
        values[3] = o.price;
        values[41] = LargeSalesQuantity;
        values[42] = textFromNumber(numberFromText(LargeSalesQuantity) * numberFromText(o.price));
        values[43] = o.unit;
        values[44] = u"XS999999"_s;
        values[45] = o.contact;
        values[46] = u"大宗"_s;
        values[47] = QString::number(options.salesRecords + 1);
        values[48] = u"销售"_s;
        if (const TableError e = sales.append(values); e != TableError::None)
            return failure(tableName(TableId::SalesDetail), e);
    }
    return {};
}
