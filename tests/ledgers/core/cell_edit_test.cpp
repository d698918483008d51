#include "ledgers/core/cell_edit.h"

#include "common/engine/record_table.h"
#include "tests/ledgers/ledger_test_account.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDate Day(2024, 3, 5);

const DetailListLayout &salesLayout() { return detailListLayout(LedgerSide::Sales); }
const DetailListLayout &purchaseLayout() { return detailListLayout(LedgerSide::Purchase); }

class CellEditTest : public ::testing::Test {
protected:
    LedgerTestAccount data;

    RecordTable &sales() { return data.table(TableId::SalesDetail); }
    RecordTable &purchases() { return data.table(TableId::PurchaseDetail); }

    // Sales "S1" (sizes 35: 2, 36: 1, price 10) and "S2" (size 40: 4, price 2.5).
    void fillSales()
    {
        ASSERT_TRUE(data.isReady());
        ASSERT_TRUE(data.addSale(Day, u"甲"_s, u"3"_s, u"30"_s, u"S1"_s, {{35, u"2"_s}, {36, u"1"_s}},
                                 {{fields::UnitPrice.toString(), u"10"_s}}));
        ASSERT_TRUE(data.addSale(Day, u"乙"_s, u"4"_s, u"10"_s, u"S2"_s, {{40, u"4"_s}},
                                 {{fields::UnitPrice.toString(), u"2.5"_s}}));
    }

    QString text(RecordTable &table, int record, QStringView field) { return table.read(record).text(field); }
};

// --- what a double click opens -------------------------------------------------------------

TEST(CellEditKindTest, ColumnsOpenWhatTheirFieldAllows)
{
    struct Case {
        LedgerSide side;
        int column;
        CellEditKind kind;
    };
    const Case cases[] = {
        {LedgerSide::Sales, 0, CellEditKind::DateEditor},   {LedgerSide::Sales, 1, CellEditKind::PartySearch},
        {LedgerSide::Sales, 2, CellEditKind::Nothing},      {LedgerSide::Sales, 3, CellEditKind::Nothing},
        {LedgerSide::Sales, 4, CellEditKind::TextEditor},   {LedgerSide::Sales, 40, CellEditKind::TextEditor},
        {LedgerSide::Sales, 41, CellEditKind::Nothing},     {LedgerSide::Sales, 42, CellEditKind::Nothing},
        {LedgerSide::Sales, 43, CellEditKind::Nothing},     {LedgerSide::Sales, 44, CellEditKind::TextEditor},
        {LedgerSide::Sales, 45, CellEditKind::Nothing},     {LedgerSide::Sales, 46, CellEditKind::TextEditor},
        {LedgerSide::Sales, 47, CellEditKind::Nothing},     {LedgerSide::Sales, -1, CellEditKind::Nothing},
        {LedgerSide::Purchase, 0, CellEditKind::DateEditor}, {LedgerSide::Purchase, 1, CellEditKind::Nothing},
        {LedgerSide::Purchase, 3, CellEditKind::Nothing},   {LedgerSide::Purchase, 4, CellEditKind::TextEditor},
        {LedgerSide::Purchase, 5, CellEditKind::Nothing},   {LedgerSide::Purchase, 6, CellEditKind::Nothing},
        {LedgerSide::Purchase, 7, CellEditKind::TextEditor}, {LedgerSide::Purchase, 8, CellEditKind::Nothing},
        {LedgerSide::Purchase, 9, CellEditKind::TextEditor}, {LedgerSide::Purchase, 10, CellEditKind::Nothing},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cellEditKind(c.side, c.column), c.kind) << int(c.side) << " column " << c.column;
}

// --- where the editor lies -----------------------------------------------------------------

TEST(CellEditorGeometryTest, OverTheCellAndInsideTheVisibleArea)
{
    struct Case {
        const char *name;
        CellPlacement place;
        QRect expected;
    };
    // The visible cells span x 20 .. 419 (areaRight 420); rows are 22 apart.
    const Case cases[] = {
        {"inside", {20, 420, 100, 60, 50, 22}, QRect(100, 60, 50, 21)},
        // Scrolled sideways: the cell begins 30 pixels left of the area; the editor starts 2
        // inside it and ends one pixel right of the cell (at 20 + 50 = 70, editor to 70).
        {"scrolled left", {20, 420, -10, 60, 80, 22}, QRect(22, 60, 49, 21)},
        {"reaching past the right", {20, 420, 380, 60, 100, 22}, QRect(380, 60, 38, 21)},
        {"ending on the right edge", {20, 420, 370, 60, 48, 22}, QRect(370, 60, 48, 21)},
        {"wider than the area", {20, 420, -10, 60, 1000, 22}, QRect(22, 60, 396, 21)},
        {"no pitch", {20, 420, 100, 60, 50, 0}, QRect(100, 60, 50, 1)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cellEditorGeometry(c.place), c.expected) << c.name;
}

// --- commits -------------------------------------------------------------------------------

TEST_F(CellEditTest, SalesSizeCommitsRecomputeQuantityAsWholeSumAndAmount)
{
    struct Case {
        const char *name;
        int size;
        QString typed;
        QString quantity; // of S1, whose other sizes are 35: 2 and 36: 1, price 10
        QString amount;
    };
    const Case cases[] = {
        {"a new size", 38, u"3"_s, u"6"_s, u"60"_s},
        {"an existing size replaced", 35, u"7"_s, u"8"_s, u"80"_s},
        {"letters count 0", 35, u"abc"_s, u"1"_s, u"10"_s},
        {"a fraction counts its whole part", 40, u"2.7"_s, u"5"_s, u"50"_s},
        {"a number before letters", 40, u"4双"_s, u"7"_s, u"70"_s},
        {"emptied", 36, u""_s, u"2"_s, u"20"_s},
        {"negative", 12, u"-3"_s, u"0"_s, u"0"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LedgerTestAccount fresh;
        ASSERT_TRUE(fresh.addSale(Day, u"甲"_s, u"3"_s, u"30"_s, u"S1"_s, {{35, u"2"_s}, {36, u"1"_s}},
                                  {{fields::UnitPrice.toString(), u"10"_s}}));
        RecordTable &table = fresh.table(TableId::SalesDetail);
        const int column = salesSizeColumn(c.size);

        const CellCommit commit = commitCellText(table, salesLayout(), u"S1", column, c.typed);

        EXPECT_EQ(commit.outcome, CellCommit::Outcome::Written);
        const Record record = table.read(1);
        EXPECT_EQ(record.text(sizeFieldName(c.size)), c.typed) << "stored as typed";
        EXPECT_EQ(record.text(fields::Quantity), c.quantity);
        EXPECT_EQ(record.text(fields::Amount), c.amount);
        EXPECT_EQ(commit.cells, (std::vector<CellText>{{column, c.typed}, {41, c.quantity}, {42, c.amount}}));
    }
}

TEST_F(CellEditTest, PurchaseQuantityIsStoredAsTypedAndBilledInFull)
{
    struct Case {
        QString typed;
        QString price;
        QString amount;
    };
    const Case cases[] = {
        {u"12.5"_s, u"2"_s, u"25"_s},
        {u"3"_s, u"1.5"_s, u"4.5"_s},
        {u"4"_s, u"面议"_s, u"0"_s},
        {u" 6 "_s, u"2"_s, u"12"_s},
        {u"-2"_s, u"3"_s, u"-6"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " x " + c.price.toStdString());
        LedgerTestAccount fresh;
        ASSERT_TRUE(fresh.addPurchase(Day, u"丙"_s, u"1"_s, u"2"_s, u"P1"_s, {{fields::UnitPrice.toString(), c.price}}));
        RecordTable &table = fresh.table(TableId::PurchaseDetail);

        const CellCommit commit = commitCellText(table, purchaseLayout(), u"P1", 4, c.typed);

        EXPECT_EQ(commit.outcome, CellCommit::Outcome::Written);
        EXPECT_EQ(table.read(1).text(fields::Quantity), c.typed);
        EXPECT_EQ(table.read(1).text(fields::Amount), c.amount);
        EXPECT_EQ(commit.cells, (std::vector<CellText>{{4, c.typed}, {5, c.amount}}));
    }
}

// The totals, rankings and statistics sum the purchase quantity: a text that is no number is
// refused with the order panel's message and the record keeps its quantity and amount. Sales
// sizes stay as typed (they count as the whole number they read as).
TEST_F(CellEditTest, APurchaseQuantityThatIsNoNumberIsRefused)
{
    struct Case {
        QString typed;
        QString refusal;
    };
    const Case cases[] = {
        {u"abc"_s, u"物品数量必须是数字！"_s},
        {u"莞橡胶厂"_s, u"物品数量必须是数字！"_s},
        {u"12双"_s, u"物品数量必须是数字！"_s},
        {u"1.2.3"_s, u"物品数量必须是数字！"_s},
        {u""_s, u"物品数量不能为空！"_s},
        {u"  "_s, u"物品数量不能为空！"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        LedgerTestAccount fresh;
        ASSERT_TRUE(fresh.addPurchase(Day, u"丙"_s, u"7"_s, u"14"_s, u"P1"_s, {{fields::UnitPrice.toString(), u"2"_s}}));
        RecordTable &table = fresh.table(TableId::PurchaseDetail);

        const CellCommit commit = commitCellText(table, purchaseLayout(), u"P1", 4, c.typed);

        EXPECT_EQ(commit.outcome, CellCommit::Outcome::Refused);
        EXPECT_EQ(commit.refusal, c.refusal);
        EXPECT_TRUE(commit.cells.empty());
        EXPECT_EQ(table.read(1).text(fields::Quantity), u"7");
        EXPECT_EQ(table.read(1).text(fields::Amount), u"14");
    }
    // The other editable columns take any text.
    EXPECT_EQ(cellTextRefusal(LedgerSide::Purchase, 7, u"abc"), std::nullopt);
    EXPECT_EQ(cellTextRefusal(LedgerSide::Purchase, 9, u""), std::nullopt);
    EXPECT_EQ(cellTextRefusal(LedgerSide::Sales, 31, u"abc"), std::nullopt);
    EXPECT_EQ(cellTextRefusal(LedgerSide::Sales, 31, u""), std::nullopt);
}

TEST_F(CellEditTest, TextColumnsWriteTheirFieldOnlyOnTheRecordOfTheCode)
{
    struct Case {
        LedgerSide side;
        int column;
        QStringView field;
    };
    const Case cases[] = {
        {LedgerSide::Sales, 44, fields::InvoiceNumber},
        {LedgerSide::Sales, 46, fields::Remark},
        {LedgerSide::Purchase, 7, fields::InvoiceNumber},
        {LedgerSide::Purchase, 9, fields::Remark},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        LedgerTestAccount fresh;
        const bool sales = c.side == LedgerSide::Sales;
        for (const QString &code : {u"1"_s, u"2"_s, u"3"_s}) {
            ASSERT_TRUE(sales ? fresh.addSale(Day, u"甲"_s, u"3"_s, u"30"_s, code)
                              : fresh.addPurchase(Day, u"甲"_s, u"3"_s, u"30"_s, code));
        }
        RecordTable &table = fresh.table(sales ? TableId::SalesDetail : TableId::PurchaseDetail);

        const CellCommit commit = commitCellText(table, detailListLayout(c.side), u"2", c.column, u"发票 No.7"_s);

        EXPECT_EQ(commit.outcome, CellCommit::Outcome::Written);
        EXPECT_EQ(commit.cells, (std::vector<CellText>{{c.column, u"发票 No.7"_s}}));
        EXPECT_EQ(table.read(1).text(c.field), u""_s);
        EXPECT_EQ(table.read(2).text(c.field), u"发票 No.7"_s);
        EXPECT_EQ(table.read(3).text(c.field), u""_s);
        // Quantity and amount stay as they were.
        EXPECT_EQ(table.read(2).text(fields::Quantity), u"3"_s);
        EXPECT_EQ(table.read(2).text(fields::Amount), u"30"_s);
    }
}

TEST_F(CellEditTest, ACodeHeldByTwoRecordsChangesTheFirst)
{
    ASSERT_TRUE(data.addSale(Day, u"甲"_s, u"1"_s, u"1"_s, u"7"_s));
    ASSERT_TRUE(data.addSale(Day, u"乙"_s, u"1"_s, u"1"_s, u"7"_s));
    EXPECT_EQ(commitCellText(sales(), salesLayout(), u"7", 46, u"备"_s).outcome, CellCommit::Outcome::Written);
    EXPECT_EQ(text(sales(), 1, fields::Remark), u"备"_s);
    EXPECT_EQ(text(sales(), 2, fields::Remark), u""_s);
}

TEST_F(CellEditTest, ACodeNoRecordHoldsStoresNothing)
{
    fillSales();
    const CellCommit text = commitCellText(sales(), salesLayout(), u"S9", salesSizeColumn(35), u"9"_s);
    const CellCommit date = commitCellDate(sales(), salesLayout(), u"S9", QDate(2025, 1, 2));

    for (const CellCommit &commit : {text, date}) {
        EXPECT_EQ(commit.outcome, CellCommit::Outcome::NoRecord);
        EXPECT_TRUE(commit.cells.empty());
    }
    EXPECT_EQ(this->text(sales(), 1, sizeFieldName(35)), u"2"_s);
    EXPECT_EQ(this->text(sales(), 1, fields::Quantity), u"3"_s);
    EXPECT_EQ(sales().read(1).dateTime(fields::OrderDate).date(), Day);
}

TEST_F(CellEditTest, ARefusedValueLeavesTheWholeRecordAsItWas)
{
    fillSales();
    struct Case {
        const char *name;
        int column;
        QString typed;
        TableError error;
    };
    // A size field holds 10 bytes; a character GBK lacks cannot be stored at all.
    const Case cases[] = {
        {"a paste longer than the size field", salesSizeColumn(35), u"12345678901"_s, TableError::TextTooLong},
        {"a character without a GBK form", salesSizeColumn(35), u"3😀"_s, TableError::NotGbk},
        {"a remark without a GBK form", 46, u"😀"_s, TableError::NotGbk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CellCommit commit = commitCellText(sales(), salesLayout(), u"S1", c.column, c.typed);
        EXPECT_EQ(commit.outcome, CellCommit::Outcome::Failed);
        EXPECT_EQ(commit.error, c.error);
        // The cells tell what is stored: the old texts.
        ASSERT_FALSE(commit.cells.empty());
        EXPECT_EQ(commit.cells.front().text, c.column == 46 ? u""_s : u"2"_s);
        EXPECT_EQ(text(sales(), 1, sizeFieldName(35)), u"2"_s);
        EXPECT_EQ(text(sales(), 1, fields::Quantity), u"3"_s);
        EXPECT_EQ(text(sales(), 1, fields::Amount), u"30"_s);
    }
}

TEST_F(CellEditTest, AFailedWriteReportsWhatTheRecordStores)
{
    fillSales();
    // The engine stops as a kill would after the first journal entry and refuses every later
    // write, so the size is not written.
    sales().setWriteStopHook([](RecordTable::WriteStep step) { return step == RecordTable::WriteStep::JournalWritten; });

    const CellCommit commit = commitCellText(sales(), salesLayout(), u"S2", salesSizeColumn(40), u"9"_s);

    EXPECT_EQ(commit.outcome, CellCommit::Outcome::Failed);
    EXPECT_NE(commit.error, TableError::None);
    EXPECT_EQ(commit.cells, (std::vector<CellText>{{salesSizeColumn(40), u"4"_s}, {41, u"4"_s}, {42, u"10"_s}}));
}

TEST_F(CellEditTest, ADateCommitStoresMidnightOfTheChosenDay)
{
    ASSERT_TRUE(data.isReady());
    // A stored date with a time of day.
    std::vector<FieldValue> values;
    for (const FieldDef &field : purchases().layout().fields) {
        if (field.type == FieldType::DateTime)
            values.emplace_back(QDateTime(Day, QTime(8, 30)));
        else
            values.emplace_back(field.name == fields::SystemCode ? u"P1"_s : QString());
    }
    ASSERT_EQ(purchases().append(values), TableError::None);

    const CellCommit commit = commitCellDate(purchases(), purchaseLayout(), u"P1", QDate(2025, 12, 31));

    EXPECT_EQ(commit.outcome, CellCommit::Outcome::Written);
    EXPECT_EQ(purchases().read(1).dateTime(fields::PurchaseDate), QDateTime(QDate(2025, 12, 31), QTime(0, 0)));
    EXPECT_EQ(commit.cells, (std::vector<CellText>{{0, u"2025年12月31日"_s}}));
}

} // namespace
