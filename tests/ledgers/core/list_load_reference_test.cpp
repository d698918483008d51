// The detail lists as loadDetailList fills them (reader threads, cells decoded from GBK straight
// into the row store, numbers read from the stored bytes) compared byte for byte with a plain
// reading: every record by number, its cells as texts (RecordRowBuilder::row), the totals by
// listTotals, the same sort. On a protected demo account with deleted records and odd texts,
// on one whose purged records still stand in the file, and on a clear table holding bytes that
// are no GBK.

#include "common/lists/parallel_parts.h"
#include "common/store/account.h"
#include "common/store/table_catalog.h"
#include "ledgers/core/detail_list_early_load.h"
#include "ledgers/core/detail_list_layout.h"
#include "ledgers/core/detail_list_load.h"
#include "ledgers/core/list_totals.h"
#include "ledgers/core/record_row_builder.h"
#include "tests/support/row_store_rows.h"
#include "tools/demo/demo_account.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct PlainList {
    RowStore rows{0};
    ListTotals totals;
};

PlainList plainLoad(const RecordTable &table, const DetailListLoadRequest &request)
{
    const DetailListLayout &layout = detailListLayout(request.side);
    const RecordRowBuilder builder(table.layout(), layout.list, layout.filledColumns(request.mode));
    PlainList plain;
    plain.rows = RowStore(builder.columnCount());
    for (int n = 1; n <= table.count(); ++n) {
        const Record record = table.read(n);
        if (!record.isDeleted())
            plain.rows.appendRow(builder.row(record));
    }
    plain.totals = listTotals(plain.rows, layout.quantityColumn, layout.amountColumn);
    // The plain sort reads the date cells of the rows themselves.
    applySortOrder(plain.rows, layout.dateColumn, request.order);
    return plain;
}

void expectSameList(const RecordTable &table, const DetailListLoadRequest &request, TableReadOptions read = {})
{
    DetailListLoadHooks hooks;
    hooks.read = read;
    // The readers gather a census (with digits folded or not) besides the rows they hand over.
    hooks.read.censusFoldDigits = request.order != ListSortOrder::Reverse;
    const DetailListLoadResult fast = loadDetailList(table, request, hooks);
    const PlainList plain = plainLoad(table, request);
    EXPECT_TRUE(fast.complete);
    EXPECT_EQ(rowsOf(fast.rows), rowsOf(plain.rows));
    EXPECT_EQ(fast.totals.rows, plain.totals.rows);
    EXPECT_EQ(fast.totals.quantity.text(), plain.totals.quantity.text());
    EXPECT_EQ(fast.totals.amount.text(), plain.totals.amount.text());

    // What the readers gathered is what a walk over the plain rows finds.
    ASSERT_TRUE(fast.census);
    EXPECT_TRUE(fast.census->sameCounts(ColumnCensus::ofRows(plain.rows, *hooks.read.censusFoldDigits)));
    const DetailListLayout &layout = detailListLayout(request.side);
    ASSERT_EQ(fast.numbers.rowCount(), plain.rows.rowCount());
    const ListTotals ofNumbers = fast.numbers.totals(fast.rows, layout.quantityColumn, layout.amountColumn);
    const ListTotals ofRows = listTotals(plain.rows, layout.quantityColumn, layout.amountColumn);
    EXPECT_EQ(ofNumbers.quantity.text(), ofRows.quantity.text());
    EXPECT_EQ(ofNumbers.amount.text(), ofRows.amount.text());
}

std::vector<FieldValue> valuesWith(const RecordTable &table, const QHash<QString, QString> &texts, const QDateTime &when)
{
    std::vector<FieldValue> values;
    for (const FieldDef &field : table.layout().fields) {
        if (field.type == FieldType::DateTime)
            values.emplace_back(when);
        else
            values.emplace_back(texts.value(field.name));
    }
    return values;
}

// A demo account of 4,000 sales (several reader chunks) and `purchases` purchases under `root`.
DemoAccountOptions referenceAccount(const QString &root, int purchases)
{
    DemoAccountOptions options;
    options.dataRoot = root;
    options.accountName = QStringLiteral("参照");
    options.password = QStringLiteral("pw");
    options.salesRecords = 4000;
    options.purchaseRecords = purchases;
    options.kdfCost = KdfCost::minimal();
    return options;
}

TEST(ListLoadReference, DemoAccountListsEqualThePlainReading)
{
    QTemporaryDir dir;
    const DemoAccountOptions options = referenceAccount(dir.path(), 1500);
    ASSERT_EQ(writeDemoAccount(options), QString());
    auto opened = Account::open(dir.filePath(options.accountName) + u'/', options.password);
    ASSERT_TRUE(opened.account);

    for (const TableId id : {TableId::SalesDetail, TableId::PurchaseDetail}) {
        RecordTable &table = opened.account->table(id);
        // Odd texts: a party as wide as its field (its UTF-8 needs a two-byte length), the euro
        // sign, numbers with blanks, units and signs, texts that are no numbers, long digit runs.
        const QString wide = QString(60, QChar(u'鞋'));
        const std::vector<QHash<QString, QString>> odd = {
            {{fields::Party.toString(), wide}, {fields::Quantity.toString(), u" 12"_s}, {fields::Amount.toString(), u"12.5双"_s}},
            {{fields::Party.toString(), u"€ 欧元"_s}, {fields::Item.toString(), u"/x"_s}, {fields::Quantity.toString(), u"-3"_s}, {fields::Amount.toString(), u"abc"_s}},
            {{fields::Item.toString(), wide.left(40)}, {fields::Quantity.toString(), u"0.1"_s}, {fields::Amount.toString(), u"123456789012345678901234"_s}},
            {{fields::Contact.toString(), wide}, {fields::Quantity.toString(), u"+7.50"_s}, {fields::Amount.toString(), u"-0.01"_s}},
        };
        for (int round = 0; round < 3; ++round) {
            for (const auto &texts : odd)
                ASSERT_EQ(table.append(valuesWith(table, texts, QDateTime(QDate(2020 + round, 2, 29 - round), QTime(0, 0)))),
                          TableError::None);
        }
        // An invalid date-time sorts and shows as no date.
        ASSERT_EQ(table.append(valuesWith(table, {}, QDateTime())), TableError::None);
        for (int n = 5; n <= table.count(); n += 457)
            ASSERT_EQ(table.markDeleted(n), TableError::None);
    }

    // itemsPerPart cuts this list's sort and reorderings into parts on several threads, as a
    // long list's are.
    struct Case {
        LedgerSide side;
        SalesLoadMode mode;
        ListSortOrder order;
        TableReadOptions read;
        std::size_t itemsPerPart = 0;
    };
    const Case cases[] = {
        {LedgerSide::Sales, SalesLoadMode::Normal, ListSortOrder::Forward, {}},
        {LedgerSide::Sales, SalesLoadMode::Fast, ListSortOrder::Reverse, {}},
        {LedgerSide::Sales, SalesLoadMode::Normal, ListSortOrder::None, {3, 97, {}}},
        {LedgerSide::Sales, SalesLoadMode::Normal, ListSortOrder::Forward, {5, 61, {}}, 450},
        {LedgerSide::Sales, SalesLoadMode::Normal, ListSortOrder::Forward, {.readerThreads = 4, .bulkFromRecords = 1}, 450},
        {LedgerSide::Sales, SalesLoadMode::Fast, ListSortOrder::None, {.chunkRecords = 37, .bulkFromRecords = 1}},
        {LedgerSide::Sales, SalesLoadMode::Fast, ListSortOrder::Reverse, {2, 0, {}}, 700},
        {LedgerSide::Purchase, SalesLoadMode::Normal, ListSortOrder::Forward, {}},
        {LedgerSide::Purchase, SalesLoadMode::Normal, ListSortOrder::Reverse, {4, 33, {}}, 200},
        {LedgerSide::Purchase, SalesLoadMode::Normal, ListSortOrder::Forward, {.readerThreads = 3, .chunkRecords = 50, .bulkFromRecords = 1}},
        {LedgerSide::Purchase, SalesLoadMode::Normal, ListSortOrder::None, {1, 0, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.side == LedgerSide::Sales ? "sales" : "purchase") << " mode "
                                        << int(c.mode) << " order " << int(c.order) << " parts of " << c.itemsPerPart << " bulk " << c.read.bulkFromRecords);
        setItemsPerPartForTests(c.itemsPerPart);
        const RecordTable &table = opened.account->table(c.side == LedgerSide::Sales ? TableId::SalesDetail
                                                                                      : TableId::PurchaseDetail);
        DetailListLoadRequest request;
        request.side = c.side;
        request.mode = c.mode;
        request.order = c.order;
        expectSameList(table, request, c.read);
        setItemsPerPartForTests(0);
    }
}

// The sales list read while the account opens (the login's early work) is the plain reading;
// its rows go only to a load of the same table, order, mode and census folding, and only once.
TEST(ListLoadReference, ListReadWhileTheAccountOpensIsThePlainReadingForItsRequestOnly)
{
    QTemporaryDir dir;
    const DemoAccountOptions options = referenceAccount(dir.path(), 20);
    ASSERT_EQ(writeDemoAccount(options), QString());
    const QString folder = dir.filePath(options.accountName) + u'/';
    DetailListLoadRequest request;
    request.side = LedgerSide::Sales;
    request.order = ListSortOrder::Forward;
    const auto openEarly = [&] {
        return Account::open(folder, options.password, RecordTable::Access::ReadWrite, AllTables,
                             earlyDetailListLoad(TableId::SalesDetail, request, true))
            .account;
    };
    const auto earlyOf = [](Account &account) {
        return std::dynamic_pointer_cast<EarlyDetailListLoad>(account.takeEarlyResult(TableId::SalesDetail));
    };

    {
        const std::unique_ptr<Account> account = openEarly();
        ASSERT_TRUE(account);
        EXPECT_FALSE(account->takeEarlyResult(TableId::PurchaseDetail));
        const auto early = earlyOf(*account);
        ASSERT_TRUE(early);
        EXPECT_FALSE(account->takeEarlyResult(TableId::SalesDetail));
        const RecordTable &table = account->table(TableId::SalesDetail);
        DetailListLoadRequest asked = request;
        asked.orderSaved = false; // the load's own request is what the result reports
        std::optional<DetailListLoadResult> taken = early->take(table, asked, true);
        ASSERT_TRUE(taken);
        EXPECT_FALSE(taken->request.orderSaved);
        const PlainList plain = plainLoad(table, request);
        EXPECT_TRUE(taken->complete);
        EXPECT_TRUE(taken->sorted);
        EXPECT_EQ(rowsOf(taken->rows), rowsOf(plain.rows));
        EXPECT_EQ(taken->totals.amount.text(), plain.totals.amount.text());
        ASSERT_TRUE(taken->census);
        EXPECT_TRUE(taken->census->sameCounts(ColumnCensus::ofRows(plain.rows, true)));
        EXPECT_FALSE(early->take(table, request, true));
    }

    struct Mismatch {
        const char *what;
        std::function<bool(Account &, EarlyDetailListLoad &)> taken;
    };
    const Mismatch mismatches[] = {
        {"another order", [&](Account &a, EarlyDetailListLoad &e) {
             DetailListLoadRequest other = request;
             other.order = ListSortOrder::Reverse;
             return e.take(a.table(TableId::SalesDetail), other, true).has_value();
         }},
        {"another mode", [&](Account &a, EarlyDetailListLoad &e) {
             DetailListLoadRequest other = request;
             other.mode = SalesLoadMode::Fast;
             return e.take(a.table(TableId::SalesDetail), other, true).has_value();
         }},
        {"another folding", [&](Account &a, EarlyDetailListLoad &e) {
             return e.take(a.table(TableId::SalesDetail), request, false).has_value();
         }},
        {"another table", [&](Account &a, EarlyDetailListLoad &e) {
             return e.take(a.table(TableId::PurchaseDetail), request, true).has_value();
         }},
        {"a record added since", [&](Account &a, EarlyDetailListLoad &e) {
             RecordTable &table = a.table(TableId::SalesDetail);
             EXPECT_EQ(table.append(valuesWith(table, {}, QDateTime(QDate(2024, 1, 2), QTime(0, 0)))), TableError::None);
             return e.take(table, request, true).has_value();
         }},
    };
    for (const Mismatch &m : mismatches) {
        SCOPED_TRACE(m.what);
        const std::unique_ptr<Account> account = openEarly();
        ASSERT_TRUE(account);
        const auto early = earlyOf(*account);
        ASSERT_TRUE(early);
        EXPECT_FALSE(m.taken(*account, *early));
    }
}

TEST(ListLoadReference, PurgedRecordsLeftInTheFileAreNeverListed)
{
    QTemporaryDir dir;
    const DemoAccountOptions options = referenceAccount(dir.path(), 10);
    ASSERT_EQ(writeDemoAccount(options), QString());
    const QString path = dir.filePath(options.accountName) + u"/销售详细.edb"_s;
    auto table = RecordTable::open(path, options.password, RecordTable::Access::ReadWrite,
                                   CompactionPolicy::onlyWhenAsked())
                     .table;
    ASSERT_TRUE(table);
    // Runs of purged records across reader chunks, single ones, the first and the last; then
    // marks that are not purged yet.
    for (int n = table->count(); n >= 1; --n) {
        if (n == 1 || n == table->count() || (n >= 1100 && n <= 1300) || n % 37 == 0) {
            ASSERT_EQ(table->markDeleted(n), TableError::None);
        }
    }
    ASSERT_EQ(table->purgeDeleted(), TableError::None);
    ASSERT_GT(table->purgedInFile(), 300);
    for (int n = 5; n <= table->count(); n += 401)
        ASSERT_EQ(table->markDeleted(n), TableError::None);

    for (const ListSortOrder order : {ListSortOrder::Forward, ListSortOrder::None}) {
        for (const TableReadOptions &read :
             {TableReadOptions{}, TableReadOptions{3, 97, {}}, TableReadOptions{.chunkRecords = 97, .bulkFromRecords = 1}}) {
            SCOPED_TRACE(testing::Message() << "order " << int(order) << " threads " << read.readerThreads << " bulk " << read.bulkFromRecords);
            DetailListLoadRequest request;
            request.side = LedgerSide::Sales;
            request.order = order;
            expectSameList(*table, request, read);
        }
    }
}

TEST(ListLoadReference, BytesThatAreNoGbkShowAsTheSameReplacements)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("销售详细.edb"));
    ASSERT_TRUE(writeEmptyTable(path, TableId::SalesDetail));
    {
        auto table = RecordTable::open(path, QString()).table;
        ASSERT_TRUE(table);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(table->append(valuesWith(*table, {{fields::Party.toString(), u"甲乙"_s}}, QDateTime(QDate(2024, 1, 1), QTime(0, 0)))),
                      TableError::None);
    }
    // A lone lead byte at the end, a lead byte before a byte no trail may be, a lone 0x80 and
    // 0xFF: written straight into the clear file's party fields.
    // Each ends with the zero that ends the text.
    const QList<QByteArray> garbage = {QByteArray("ab\x81", 4), QByteArray("\x81\x20z", 4), QByteArray("\x80\xff\xfe", 4)};
    {
        auto table = RecordTable::open(path, QString(), RecordTable::Access::ReadOnly).table;
        ASSERT_TRUE(table);
        const FieldDef &party = table->layout().fields[size_t(table->fieldIndex(fields::Party))];
        const quint64 dataStart = edb::headerAndDescriptorsSize(table->layout().fields.size());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (int i = 0; i < garbage.size(); ++i) {
            ASSERT_TRUE(file.seek(qint64(dataStart + quint64(i) * table->layout().recordLength + party.offset)));
            ASSERT_EQ(file.write(garbage[i]), garbage[i].size());
        }
    }
    auto table = RecordTable::open(path, QString(), RecordTable::Access::ReadOnly).table;
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->read(1).text(fields::Party).contains(QChar::ReplacementCharacter));
    DetailListLoadRequest request;
    request.side = LedgerSide::Sales;
    request.order = ListSortOrder::Forward;
    expectSameList(*table, request);
}

} // namespace
