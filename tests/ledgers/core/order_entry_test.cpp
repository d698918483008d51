/*
 * Exercises the order-entry core from directory choice to stored record. The directory cascade
 * narrows party, item, price, unit and contact, taking any step with a single candidate. Line
 * amounts are computed under two quantity rules. Form checks stop at the first refusal and settle
 * the amount to store. appendOrder writes a confirmed form into a detail table. The cascade and
 * check tests read a fixed directory list or start each case from a fresh complete form. The
 * record tests need a ready LedgerTestAccount, and they check stored fields, display rows and
 * tables left unchanged by refused values.
 */
#include "common/store/table_catalog.h"
#include "ledgers/core/order_amount.h"
#include "ledgers/core/order_cascade.h"
#include "ledgers/core/order_checks.h"
#include "ledgers/core/order_record.h"
#include "ledgers/core/order_side_rules.h"
#include "ledgers/core/order_texts.h"
#include "tests/ledgers/ledger_test_account.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A customer directory list as the panels read it (DirectoryListLayout).
RowStore directoryRows()
{
    // Eight entries in directory column order (party, item, price, unit, contact, then a last
    // column numbered 1 to 8). One party has a repeated item with two units at one price and a
    // second price. Another party has two entries that differ only in contact, and one entry has
    // an empty contact.
    RowStore rows(directory_columns::Count);
    const QList<QStringList> entries = {
        {u"张三鞋厂"_s, u"A01/白"_s, u"3.5"_s, u"双"_s, u"138"_s, u"1"_s},
        {u"张三鞋厂"_s, u"A01/白"_s, u"3.5"_s, u"对"_s, u"138"_s, u"2"_s},
        {u"张三鞋厂"_s, u"B02"_s, u"4"_s, u"双"_s, u"139"_s, u"3"_s},
        {u"李四"_s, u"C03"_s, u"5"_s, u"双"_s, u"150"_s, u"4"_s},
        {u"张三鞋厂"_s, u"A01/白"_s, u"3.8"_s, u"双"_s, u"138"_s, u"5"_s},
        {u"王五"_s, u"D04"_s, u"6"_s, u"双"_s, u"160"_s, u"6"_s},
        {u"王五"_s, u"D04"_s, u"6"_s, u"双"_s, u"161"_s, u"7"_s},
        {u"张三"_s, u"E05"_s, u"1"_s, u"个"_s, u""_s, u"8"_s},
    };
    // Rows keep this order, and the candidate lists below follow list order, so reordering entries
    // changes the expected candidates.
    for (const QStringList &entry : entries)
        rows.appendRow(entry);
    return rows;
}

// The chosen key holds the values fixed by earlier steps; expected is the exact candidate list for
// the step, order and repeats included.
struct CandidateCase {
    const char *name;
    CascadeStep step;
    DirectoryEntryKey chosen;
    QStringList expected;
};

TEST(OrderCascadeTest, CandidatesOfEachStep)
{
    const RowStore rows = directoryRows();
    // For the first party, rows 0, 1, 2 and 4 give items A01/白, A01/白, B02, A01/白, so Items lists
    // each item once: two candidates. Prices keeps one value per matching row, so the same rows 0,
    // 1 and 4 give 3.5, 3.5, 3.8.
    const CandidateCase cases[] = {
        {"items once each, in list order", CascadeStep::Items, {u"张三鞋厂"_s}, {u"A01/白"_s, u"B02"_s}},
        {"a party is matched whole, not by its start", CascadeStep::Items, {u"张三"_s}, {u"E05"_s}},
        {"unknown party", CascadeStep::Items, {u"赵六"_s}, {}},
        {"prices once per row, repeats kept", CascadeStep::Prices, {u"张三鞋厂"_s, u"A01/白"_s},
         {u"3.5"_s, u"3.5"_s, u"3.8"_s}},
        {"an item of another party offers nothing", CascadeStep::Prices, {u"李四"_s, u"A01/白"_s}, {}},
        {"two units of one price", CascadeStep::Units, {u"张三鞋厂"_s, u"A01/白"_s, u"3.5"_s}, {u"双"_s, u"对"_s}},
        {"contacts", CascadeStep::Contacts, {u"王五"_s, u"D04"_s, u"6"_s, u"双"_s}, {u"160"_s, u"161"_s}},
        {"an empty contact is a candidate", CascadeStep::Contacts, {u"张三"_s, u"E05"_s, u"1"_s, u"个"_s}, {u""_s}},
    };
    for (const CandidateCase &c : cases)
        EXPECT_EQ(cascadeCandidates(rows, c.step, c.chosen), c.expected) << c.name;
}

// candidateCounts has one entry per fill runCascade returns; result is the key as runCascade
// leaves it.
struct ChainCase {
    const char *name;
    CascadeStep first;
    DirectoryEntryKey chosen;
    std::vector<int> candidateCounts; // per step that ran
    DirectoryEntryKey result;
};

TEST(OrderCascadeTest, SingleCandidatesAreTakenAndTheNextStepRuns)
{
    const RowStore rows = directoryRows();
    // A step with exactly one candidate takes it and runs the next step. The party with two D04
    // rows gets one item, then two prices (6 and 6, repeats kept), so it stops there with only the
    // item chosen. The last case starts with stale later values, and an unknown party clears them
    // and yields zero candidates.
    const ChainCase cases[] = {
        {"one entry: the whole chain", CascadeStep::Items, {u"李四"_s}, {1, 1, 1, 1},
         {u"李四"_s, u"C03"_s, u"5"_s, u"双"_s, u"150"_s}},
        {"two entries sharing a price stop at the price", CascadeStep::Items, {u"王五"_s}, {1, 2},
         {u"王五"_s, u"D04"_s}},
        {"and offer their unit twice", CascadeStep::Units, {u"王五"_s, u"D04"_s, u"6"_s}, {2},
         {u"王五"_s, u"D04"_s, u"6"_s}},
        {"stops at two items", CascadeStep::Items, {u"张三鞋厂"_s}, {2}, {u"张三鞋厂"_s}},
        {"from a chosen item", CascadeStep::Prices, {u"张三鞋厂"_s, u"B02"_s}, {1, 1, 1},
         {u"张三鞋厂"_s, u"B02"_s, u"4"_s, u"双"_s, u"139"_s}},
        {"a repeated price is two candidates", CascadeStep::Prices, {u"张三鞋厂"_s, u"A01/白"_s}, {3},
         {u"张三鞋厂"_s, u"A01/白"_s}},
        {"later choices are cleared first", CascadeStep::Items,
         {u"赵六"_s, u"x"_s, u"1"_s, u"双"_s, u"9"_s}, {0}, {u"赵六"_s}},
    };
    for (const ChainCase &c : cases) {
        // Copied because runCascade writes its choices into the key it is given.
        DirectoryEntryKey chosen = c.chosen;
        const std::vector<CascadeFill> fills = runCascade(rows, c.first, chosen);
        std::vector<int> counts;
        for (std::size_t i = 0; i < fills.size(); ++i) {
            counts.push_back(int(fills[i].candidates.size()));
            // Fill i must belong to step first + i: the steps run one after another with none
            // skipped.
            EXPECT_EQ(int(fills[i].step), int(c.first) + int(i)) << c.name;
        }
        EXPECT_EQ(counts, c.candidateCounts) << c.name;
        EXPECT_EQ(chosen, c.result) << c.name;
    }
}

TEST(OrderCascadeTest, DirectoryEntryNeedsAllFiveValues)
{
    const RowStore rows = directoryRows();
    // The result is the 0-based row whose five values all match exactly. Units 双 and 对 at the same
    // price are different rows.
    EXPECT_EQ(findDirectoryEntry(rows, {u"张三鞋厂"_s, u"A01/白"_s, u"3.5"_s, u"对"_s, u"138"_s}), 1);
    EXPECT_EQ(findDirectoryEntry(rows, {u"王五"_s, u"D04"_s, u"6"_s, u"双"_s, u"161"_s}), 6);
    // An empty contact matches only a row whose contact cell is empty, and a key with an empty
    // unit or contact matches no row that has one.
    EXPECT_EQ(findDirectoryEntry(rows, {u"张三"_s, u"E05"_s, u"1"_s, u"个"_s, u""_s}), 7);
    EXPECT_EQ(findDirectoryEntry(rows, {u"王五"_s, u"D04"_s, u"6"_s, u"双"_s, u""_s}), -1); // no contact chosen
    EXPECT_EQ(findDirectoryEntry(rows, {u"王五"_s, u"D04"_s, u"6"_s, u""_s, u"160"_s}), -1); // no unit chosen
    // An empty store gives -1.
    EXPECT_EQ(findDirectoryEntry(RowStore(directory_columns::Count), {u"李四"_s}), -1);
}

TEST(OrderCascadeTest, MissingPartiesAreAppendedOnce)
{
    // The given list keeps its order, including a party absent from the directory. Directory
    // parties not yet present are appended in first-appearance order, each once. A party already
    // in the list is not added again, and one whose name is only a prefix of another still counts
    // as separate.
    EXPECT_EQ(withMissingParties({u"李四"_s, u"旧厂"_s}, directoryRows()),
              QStringList({u"李四"_s, u"旧厂"_s, u"张三鞋厂"_s, u"王五"_s, u"张三"_s}));
}

TEST(OrderAmountTest, SalesBillTheWholeQuantityPurchasesTheTypedOne)
{
    struct Case {
        QString quantity, price;
        AmountQuantity rule;
        QString amount;
    };
    // WholePart cuts the quantity's fraction before multiplying: 12.5 × 3 becomes 12 × 3 = 36.
    // FullNumber keeps it: 2.5 × 4 = 10. An empty or non-numeric side gives 0, and a price's
    // leading number counts, so 7 × 3.5元 = 24.5. A cut negative quantity keeps its sign.
    const Case cases[] = {
        {u"12.5"_s, u"3"_s, AmountQuantity::WholePart, u"36"_s},
        {u"2.5"_s, u"4"_s, AmountQuantity::WholePart, u"8"_s},
        {u"2.5"_s, u"4"_s, AmountQuantity::FullNumber, u"10"_s},
        {u"3"_s, u"0.1"_s, AmountQuantity::FullNumber, u"0.3"_s},
        {u"10"_s, u"abc"_s, AmountQuantity::WholePart, u"0"_s},
        {u""_s, u"3.5"_s, AmountQuantity::FullNumber, u"0"_s},
        {u"100"_s, u""_s, AmountQuantity::WholePart, u"0"_s},
        {u"7"_s, u"3.5元"_s, AmountQuantity::WholePart, u"24.5"_s},
        // Quantities beyond the 64-bit integers keep their size and sign.
        {u"99999999999999999999"_s, u"5"_s, AmountQuantity::WholePart, u"500000000000000000000"_s},
        {u"99999999999999999999"_s, u"5"_s, AmountQuantity::FullNumber, u"500000000000000000000"_s},
        {u"-99999999999999999999.5"_s, u"2"_s, AmountQuantity::WholePart, u"-200000000000000000000"_s},
        {u"3"_s, u"10000000000000000000000"_s, AmountQuantity::WholePart, u"30000000000000000000000"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lineAmountText(c.quantity, c.price, c.rule), c.amount) << c.quantity.toStdString() << " x "
                                                                         << c.price.toStdString();
}

// Passes every check as it stands. Its amount 50 equals quantity 10 times the entry's price 5, so
// sales recomputation leaves it unchanged.
OrderForm completeForm()
{
    OrderForm form;
    form.year = u"2024"_s;
    form.month = u"3"_s;
    form.day = u"5"_s;
    form.entry = {u"李四"_s, u"C03"_s, u"5"_s, u"双"_s, u"150"_s};
    form.quantity = u"10"_s;
    form.amount = u"50"_s;
    return form;
}

// amount is check.form.amount after the check, compared even when the form is refused.
struct CheckCase {
    const char *name;
    LedgerSide side;
    std::function<void(OrderForm &)> change;
    QString refusal; // empty: passes
    QString amount;  // the amount the confirmation stores
};

TEST(OrderChecksTest, ChecksRunInOrderAndStopAtTheFirstFailure)
{
    const auto sales = LedgerSide::Sales;
    const auto purchase = LedgerSide::Purchase;
    // Refusals come in order: empty year, month, day; an invalid date; an empty or blank quantity;
    // a non-numeric quantity. Then sales refuse a zero price or quantity, and purchases refuse a
    // non-numeric amount. Sales replace the amount with whole quantity × price (12.5 gives 12 × 5
    // = 60), which makes it 0 for a blank or letter quantity; 10双 still gives 50. Purchases keep
    // the typed amount and store an all-blank amount as empty.
    const CheckCase cases[] = {
        {"complete", sales, [](OrderForm &) {}, u""_s, u"50"_s},
        {"empty year", sales, [](OrderForm &f) { f.year.clear(); }, u"年份不能为空！"_s, u"50"_s},
        {"empty year before the rest", purchase, [](OrderForm &f) { f.year.clear(); f.day.clear(); f.quantity.clear(); },
         u"年份不能为空！"_s, u"50"_s},
        {"empty month", sales, [](OrderForm &f) { f.month.clear(); }, u"月份不能为空！"_s, u"50"_s},
        {"empty day before the quantity", purchase, [](OrderForm &f) { f.day.clear(); f.quantity.clear(); },
         u"日期不能为空！"_s, u"50"_s},
        {"month 13", sales, [](OrderForm &f) { f.month = u"13"_s; }, u"送货时间不是有效的日期，请检查后再试！"_s, u"50"_s},
        {"30 February", purchase, [](OrderForm &f) { f.month = u"2"_s; f.day = u"30"_s; },
         u"送货时间不是有效的日期，请检查后再试！"_s, u"50"_s},
        {"two-digit year", sales, [](OrderForm &f) { f.year = u"24"_s; }, u"送货时间不是有效的日期，请检查后再试！"_s, u"50"_s},
        {"letters in the year", purchase, [](OrderForm &f) { f.year = u"20a4"_s; },
         u"送货时间不是有效的日期，请检查后再试！"_s, u"50"_s},
        {"leading zeros name a day", sales, [](OrderForm &f) { f.month = u"03"_s; f.day = u"05"_s; }, u""_s, u"50"_s},
        {"empty quantity", sales, [](OrderForm &f) { f.quantity.clear(); }, u"物品数量不能为空！"_s, u"0"_s},
        {"sales bill the whole part of 12.5", sales, [](OrderForm &f) { f.quantity = u"12.5"_s; }, u""_s, u"60"_s},
        {"sales recompute a typed amount", sales, [](OrderForm &f) { f.amount = u"999"_s; }, u""_s, u"50"_s},
        {"non-numeric price gives 0: refused", sales, [](OrderForm &f) { f.entry.price = u"面议"_s; },
         u"请将信息填写完整！"_s, u"0"_s},
        {"no price chosen: refused", sales, [](OrderForm &f) { f.entry.price.clear(); }, u"请将信息填写完整！"_s, u"0"_s},
        {"quantity 0: refused", sales, [](OrderForm &f) { f.quantity = u"0"_s; }, u"请将信息填写完整！"_s, u"0"_s},
        {"purchase keeps the typed amount", purchase, [](OrderForm &f) { f.amount = u"999"_s; }, u""_s, u"999"_s},
        {"purchase accepts an empty amount", purchase, [](OrderForm &f) { f.amount.clear(); f.entry.price = u"面议"_s; },
         u""_s, u""_s},
        {"sales quantity of blanks", sales, [](OrderForm &f) { f.quantity = u"  "_s; }, u"物品数量不能为空！"_s, u"0"_s},
        {"purchase quantity of a blank", purchase, [](OrderForm &f) { f.quantity = u" "_s; }, u"物品数量不能为空！"_s,
         u"50"_s},
        {"purchase quantity of a tab", purchase, [](OrderForm &f) { f.quantity = u"\t"_s; }, u"物品数量不能为空！"_s,
         u"50"_s},
        {"purchase amount of blanks is stored empty", purchase, [](OrderForm &f) { f.amount = u"   "_s; }, u""_s, u""_s},
        {"a quantity with blanks around it is kept as typed", purchase, [](OrderForm &f) { f.quantity = u" 10 "_s; },
         u""_s, u"50"_s},
        // The rest of a supplier's name typed on into the quantity after the filter took it.
        {"purchase quantity of letters", purchase, [](OrderForm &f) { f.quantity = u"莞橡胶厂"_s; f.amount = u"0"_s; },
         u"物品数量必须是数字！"_s, u"0"_s},
        {"purchase quantity with a unit", purchase, [](OrderForm &f) { f.quantity = u"12双"_s; },
         u"物品数量必须是数字！"_s, u"50"_s},
        {"sales quantity typed as letters", sales, [](OrderForm &f) { f.quantity = u"十双"_s; },
         u"物品数量必须是数字！"_s, u"0"_s},
        {"sales quantity with a unit", sales, [](OrderForm &f) { f.quantity = u"10双"_s; },
         u"物品数量必须是数字！"_s, u"50"_s},
        {"quantity check before the amount", purchase, [](OrderForm &f) { f.quantity = u"x"_s; f.amount = u"y"_s; },
         u"物品数量必须是数字！"_s, u"y"_s},
        {"purchase amount typed as letters", purchase, [](OrderForm &f) { f.amount = u"五十"_s; },
         u"物品总额必须是数字！"_s, u"五十"_s},
        {"purchase amount 1.2.3", purchase, [](OrderForm &f) { f.amount = u"1.2.3"_s; }, u"物品总额必须是数字！"_s,
         u"1.2.3"_s},
        {"negative purchase quantity and amount (a return)", purchase,
         [](OrderForm &f) { f.quantity = u"-2.5"_s; f.amount = u"-12.5"_s; }, u""_s, u"-12.5"_s},
    };
    // A new complete form per case keeps one case's change out of the next.
    for (const CheckCase &c : cases) {
        OrderForm form = completeForm();
        c.change(form);
        const OrderCheck check = checkOrderForm(form, orderSideRules(c.side));
        EXPECT_EQ(check.refusal, c.refusal) << c.name;
        EXPECT_EQ(check.form.amount, c.amount) << c.name;
        // The date is only meaningful on a pass. Leading zeros in month and day still give the
        // same date.
        if (check.passed()) {
            EXPECT_EQ(check.date, QDate(2024, 3, 5)) << c.name;
        }
    }
}

// gtest builds a new fixture per test, so each record test gets its own account; SetUp stops the
// test if the account is not ready.
class OrderRecordTest : public ::testing::Test {
protected:
    LedgerTestAccount data;

    void SetUp() override { ASSERT_TRUE(data.isReady()); }

    static OrderForm salesForm()
    {
        OrderForm form = completeForm();
        form.invoiceNumber = u"FP-1"_s;
        form.remark = u"加急"_s;
        // sizes holds SizeCount slots indexed by size − FirstSize. Three are filled, one of them
        // with a unit after the number, to show the text is stored unchanged.
        form.sizes.assign(SizeCount, QString());
        form.sizes[std::size_t(12 - FirstSize)] = u"1"_s;
        form.sizes[std::size_t(36 - FirstSize)] = u"7双"_s; // stored as typed
        form.sizes[std::size_t(48 - FirstSize)] = u"2"_s;
        return form;
    }
};

TEST_F(OrderRecordTest, SalesOrderWritesAll49FieldsAndItsRow)
{
    RecordTable &table = data.table(TableId::SalesDetail);
    // Two sales with keys 12 then 7, so the last record's key differs from the largest key.
    ASSERT_TRUE(data.addSale(QDate(2023, 1, 1), u"甲"_s, u"1"_s, u"1"_s, u"12"_s));
    ASSERT_TRUE(data.addSale(QDate(2023, 1, 2), u"乙"_s, u"1"_s, u"1"_s, u"7"_s));

    const OrderAppendResult result = appendOrder(table, salesForm(), QDate(2024, 3, 5), LedgerSide::Sales);
    ASSERT_TRUE(result.appended());
    EXPECT_EQ(result.code, u"8"); // the last record's key plus 1, not the largest plus 1
    ASSERT_EQ(table.count(), 3);

    // Records are numbered from 1, so the new third record is read as 3.
    const Record record = table.read(3);
    ASSERT_EQ(table.layout().fields.size(), 49u);
    QStringList texts;
    // Field 0 is the date-time, checked on its own. Fields 1 to 48 hold party, item, price, each
    // size from FirstSize to LastSize, then quantity, amount, unit, invoice number, contact,
    // remark, code and a side label.
    for (int field = 1; field < 49; ++field)
        texts.append(record.text(field));
    QStringList expected = {u"李四"_s, u"C03"_s, u"5"_s};
    for (int size = FirstSize; size <= LastSize; ++size)
        expected.append(salesForm().sizes[std::size_t(size - FirstSize)]);
    expected << u"10"_s << u"50"_s << u"双"_s << u"FP-1"_s << u"150"_s << u"加急"_s << u"8"_s << u"销售"_s;
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(record.dateTime(0), QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC));

    // The display row starts with the formatted date, then party, item and price. Sizes sit at
    // columns 4 to 40, so size 12 is column 4 and size 36 is 4 + 24. Quantity follows at 41,
    // amount at 42, and the code ends the row at 47, with no side label.
    ASSERT_EQ(result.row.size(), 48);
    EXPECT_EQ(result.row[0], u"2024年3月5日");
    EXPECT_EQ(result.row[1], u"李四");
    EXPECT_EQ(result.row[4], u"1");      // size 12
    EXPECT_EQ(result.row[4 + 24], u"7双"); // size 36
    EXPECT_EQ(result.row[40], u"2");     // size 48
    EXPECT_EQ(result.row[41], u"10");
    EXPECT_EQ(result.row[42], u"50");
    EXPECT_EQ(result.row[47], u"8");
}

TEST_F(OrderRecordTest, PurchaseOrderWritesAll12Fields)
{
    RecordTable &table = data.table(TableId::PurchaseDetail);
    OrderForm form = completeForm();
    form.quantity = u"2.5"_s;
    form.amount = u""_s;
    form.remark = u"备注一"_s;

    // An empty purchase table gives code 1; the empty amount is stored as empty, not recomputed.
    const OrderAppendResult result = appendOrder(table, form, QDate(2024, 12, 31), LedgerSide::Purchase);
    ASSERT_TRUE(result.appended());
    EXPECT_EQ(result.code, u"1"); // the first record of an empty table
    ASSERT_EQ(table.count(), 1);
    const Record record = table.read(1);
    ASSERT_EQ(table.layout().fields.size(), 12u);
    QStringList texts;
    for (int field = 1; field < 12; ++field)
        texts.append(record.text(field));
    // Eleven text fields after the date: no sizes, with empty amount and invoice number, then code
    // and a side label; the display row drops the label.
    EXPECT_EQ(texts, QStringList({u"李四"_s, u"C03"_s, u"5"_s, u"2.5"_s, u""_s, u"双"_s, u""_s, u"150"_s, u"备注一"_s,
                                  u"1"_s, u"进货"_s}));
    EXPECT_EQ(result.row, QStringList({u"2024年12月31日"_s, u"李四"_s, u"C03"_s, u"5"_s, u"2.5"_s, u""_s, u"双"_s,
                                       u""_s, u"150"_s, u"备注一"_s, u"1"_s}));
}

TEST_F(OrderRecordTest, ARefusedValueWritesNothing)
{
    struct Case {
        const char *name;
        LedgerSide side;
        std::function<void(OrderForm &)> change;
        TableError error;
        QString field;
    };
    // Each case pushes one field past its limit. 41 copies of a character that takes two GBK bytes
    // are 82 bytes, over the remark's 80; eleven digits exceed a size's 10. An emoji has no GBK
    // form. refusedField names the failing field.
    const Case cases[] = {
        {"remark wider than 80 bytes", LedgerSide::Purchase, [](OrderForm &f) { f.remark = QString(41, u'长'); },
         TableError::TextTooLong, u"备注"_s},
        {"size wider than 10 bytes", LedgerSide::Sales,
         [](OrderForm &f) { f.sizes[std::size_t(40 - FirstSize)] = u"12345678901"_s; }, TableError::TextTooLong,
         u"四十码"_s},
        {"a character without a GBK form", LedgerSide::Sales, [](OrderForm &f) { f.invoiceNumber = u"😀"_s; },
         TableError::NotGbk, u"发票单号"_s},
    };
    for (const Case &c : cases) {
        OrderForm form = salesForm();
        // Purchase forms drop their sizes, since the purchase table has no size fields.
        if (c.side == LedgerSide::Purchase)
            form.sizes.clear();
        c.change(form);
        RecordTable &table = data.table(c.side == LedgerSide::Sales ? TableId::SalesDetail : TableId::PurchaseDetail);
        const int before = table.count();
        const OrderAppendResult result = appendOrder(table, form, QDate(2024, 3, 5), c.side);
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_EQ(result.refusedField, c.field) << c.name;
        // An unchanged count and an empty row show that a refused value writes nothing.
        EXPECT_EQ(table.count(), before) << c.name;
        EXPECT_TRUE(result.row.isEmpty()) << c.name;
    }
    // The refusal message is built from the refused field's name and the error kind.
    EXPECT_EQ(order_texts::valueRefused(u"备注", TableError::TextTooLong), u"【备注】的内容过长，无法保存，请删减后再试！");
}

} // namespace
