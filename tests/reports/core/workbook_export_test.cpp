#include "reports/core/export_names.h"
#include "reports/core/workbook_export.h"
#include "reports/core/workbook_writer.h"
#include "tests/reports/xlsx_reading.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Columns: a date, a text column and a general one, as the sales list has them.
WorkbookPlan threeColumnPlan(int rows)
{
    return singleSheetPlan(exportColumns(ExportedList::SalesList,
                                         {QStringLiteral("订单时间"), QStringLiteral("厂商地址"), QString(), QStringLiteral("物品数量")},
                                         {0, 1, 3}),
                           rows);
}

RowStore threeColumnRows(const std::vector<QStringList> &rows)
{
    RowStore store(4);
    for (const QStringList &row : rows)
        store.appendRow(row);
    return store;
}

bool hasCell(const QByteArray &sheet, const QString &pattern)
{
    return QRegularExpression(pattern).match(QString::fromUtf8(sheet)).hasMatch();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(WorkbookExport, WritesDatesTextsAndNumbersInTheirFormats)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("销售.xlsx"));
    const RowStore rows = threeColumnRows({
        {QStringLiteral("2024年3月5日"), QStringLiteral("00123"), {}, QStringLiteral("12")},
        {QStringLiteral("不是日期"), QStringLiteral("甲鞋厂"), {}, QStringLiteral("abc")},
        {QStringLiteral("2024年12月31日"), QStringLiteral("WWWWWWWWWWWWWWWW"), {}, QStringLiteral("1.5")},
    });
    ASSERT_EQ(writeWorkbook(path, rows, threeColumnPlan(rows.rowCount())), QString());

    const QByteArray sheet = zipMember(path, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="A1"[^>]*t="inlineStr"><is><t>订单时间</t>)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="A2" s="\d+"><v>45356</v></c>)"))); // a real date
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="B2" s="\d+" t="inlineStr"><is><t>00123</t>)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="C2"><v>12</v></c>)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="A3" s="\d+" t="inlineStr"><is><t>不是日期</t>)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="C3" t="inlineStr"><is><t>abc</t>)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<c r="C4"><v>1.5</v></c>)")));
    // Widths: the widest text plus 2 (CJK characters count double): 物品数量 is 8 wide, the
    // date 2024-12-31 10.
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<col min="1" max="1" width="12)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<col min="2" max="2" width="18)")));
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<col min="3" max="3" width="10)")));
    EXPECT_FALSE(hasCell(sheet, QStringLiteral(R"(<col min="4")")));

    const QByteArray styles = zipMember(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains(R"(formatCode="yyyy-m-d")"));
    EXPECT_TRUE(styles.contains(R"(numFmtId="49")")); // "@", text
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("销售.xlsx")});
}

TEST(WorkbookExport, AnEmptyListGivesTheHeaderRowOnly)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("空.xlsx"));
    ASSERT_EQ(writeWorkbook(path, threeColumnRows({}), threeColumnPlan(0)), QString());
    const QByteArray sheet = zipMember(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(hasCell(sheet, QStringLiteral(R"(<row r="1")")));
    EXPECT_FALSE(hasCell(sheet, QStringLiteral(R"(<row r="2")")));
}

TEST(WorkbookExport, AFailureLeavesTheEarlierFileAndNoLeftovers)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("月报.xlsx"));
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier workbook");
    earlier.close();

    // Two sheets of one name: the second cannot be added, after the first was written.
    WorkbookPlan plan = threeColumnPlan(1);
    plan.sheets.push_back(plan.sheets.front());
    const RowStore rows = threeColumnRows({{QStringLiteral("2024年3月5日"), QStringLiteral("甲"), {}, QStringLiteral("1")}});
    EXPECT_FALSE(writeWorkbook(path, rows, plan).isEmpty());

    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier workbook"));
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("月报.xlsx")});
}

TEST(WorkbookExport, AFolderThatCannotBeWrittenIsReported)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("不存在/表.xlsx"));
    const QString error = writeWorkbook(missing, threeColumnRows({}), threeColumnPlan(0));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(WorkbookExport, TextWidthCountsWideCharactersDouble)
{
    EXPECT_EQ(exportTextWidth(u"abc"), 3);
    EXPECT_EQ(exportTextWidth(u"甲鞋厂"), 6);
    EXPECT_EQ(exportTextWidth(u"A甲１"), 5); // the full-width digit is wide too
}

namespace {

// A file of `name` in `folder`, last changed `ageSeconds` ago.
void putFile(const QString &folder, const QString &name, int ageSeconds)
{
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("part of a workbook");
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

} // namespace

// A killed export leaves its temporary behind; the next export in that folder removes the
// temporaries that nobody holds, however fresh, and nothing else.
TEST(WorkbookExport, StaleTemporariesOfKilledWritersAreRemoved)
{
    QTemporaryDir folder;
    const QString old = workbookPartName(QStringLiteral("旧.xlsx"), 0x0000abcd);
    const QString fresh = workbookPartName(QStringLiteral("新.xlsx"), 0x0000abce);
    const QString held = workbookPartName(QStringLiteral("锁.xlsx"), 0x0000abcf);
    const QString other = QStringLiteral(".旧.xls.0000abcd.part");
    putFile(folder.path(), old, 120);
    putFile(folder.path(), fresh, 5);
    putFile(folder.path(), held, 120);
    putFile(folder.path(), other, 120);
    putFile(folder.path(), QStringLiteral("旧.xlsx"), 120);
    // A live writer in another process holds its temporary locked.
    const int lock = ::open(QFile::encodeName(folder.filePath(held)).constData(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    ASSERT_EQ(writeWorkbook(folder.filePath(QStringLiteral("月报.xlsx")), threeColumnRows({}), threeColumnPlan(0)), QString());
    QStringList expected{held, other, QStringLiteral("旧.xlsx"), QStringLiteral("月报.xlsx")};
    QStringList found = filesIn(folder.path());
    expected.sort();
    found.sort();
    EXPECT_EQ(found, expected);
    ::close(lock);

    // Once its holder is gone, the old temporary goes too.
    EXPECT_EQ(WorkbookWriter::removeStaleParts(folder.path()), 1);
    EXPECT_FALSE(QFile::exists(folder.filePath(held)));
}

// A writer's own temporary is locked from the start: however old, no other writer takes it.
TEST(WorkbookExport, AWriterKeepsItsOwnTemporaryFromOthers)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("长.xlsx"));
    WorkbookWriter writer(path);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("Sheet1"), {QStringLiteral("甲")}, {ExportCellKind::General}));
    const QStringList parts = filesIn(folder.path());
    ASSERT_EQ(parts.size(), 1);
    ASSERT_TRUE(isWorkbookPartName(parts.front()));
    QFile part(folder.filePath(parts.front()));
    ASSERT_TRUE(part.open(QIODevice::ReadWrite));
    ASSERT_TRUE(part.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    part.close();
    EXPECT_EQ(WorkbookWriter::removeStaleParts(folder.path()), 0);

    const QString texts[] = {QStringLiteral("1")};
    ASSERT_TRUE(writer.writeRow(texts));
    ASSERT_TRUE(writer.finish()) << writer.error().toStdString();
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("长.xlsx")});
}

// The failure names its cause and folder before anything is written.
TEST(WorkbookExport, AFailureToCreateTheFileSaysWhy)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("文件"));
    putFile(folder.path(), QStringLiteral("文件"), 0);
    struct Case {
        QString folder;
        QString reason;
    };
    const Case cases[] = {
        {folder.filePath(QStringLiteral("不存在")), QStringLiteral("文件夹“%1”不存在").arg(folder.filePath(QStringLiteral("不存在")))},
        {file, QStringLiteral("文件夹“%1”不存在").arg(file)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(writeWorkbook(c.folder + QStringLiteral("/表.xlsx"), threeColumnRows({}), threeColumnPlan(0)), c.reason);

    // A folder the user may not write to (as root, one that nobody may create files in).
    QTemporaryDir locked;
    QString readOnly = locked.path();
    if (::geteuid() == 0)
        readOnly = QStringLiteral("/sys");
    else
        ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    const QString error = writeWorkbook(readOnly + QStringLiteral("/表.xlsx"), threeColumnRows({}), threeColumnPlan(0));
    EXPECT_TRUE(error == QStringLiteral("没有在文件夹“%1”中写入文件的权限").arg(readOnly)
                || error == QStringLiteral("文件夹“%1”所在的磁盘只能读取，不能写入").arg(readOnly))
        << error.toStdString();
    QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Saving a large workbook reports how far it got, after the rows were written and up to the
// whole of them only at the end.
TEST(WorkbookExport, SavingReportsItsProgressAfterTheRows)
{
    QTemporaryDir folder;
    constexpr int Rows = 60000;
    RowStore rows(4);
    for (int i = 0; i < Rows; ++i)
        rows.appendRow(QStringList{QStringLiteral("2024年3月5日"), QStringLiteral("客户%1").arg(i % 97), {},
                                   QString::number(i * 7919 % 100003)});
    std::mutex mutex;
    std::vector<std::pair<int, int>> saved;
    int written = 0;
    bool savedBeforeTheRows = false;
    WorkbookExportHooks hooks;
    hooks.rowsWritten = [&](int n, int) { written = n; };
    hooks.rowsSaved = [&](int n, int total) {
        std::lock_guard lock(mutex);
        savedBeforeTheRows = savedBeforeTheRows || written != Rows;
        saved.emplace_back(n, total);
    };
    ASSERT_EQ(writeWorkbook(folder.filePath(QStringLiteral("大.xlsx")), rows, threeColumnPlan(Rows), hooks), QString());
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(savedBeforeTheRows);
    EXPECT_EQ(saved.back(), std::make_pair(Rows, Rows));
    for (std::size_t i = 0; i + 1 < saved.size(); ++i) {
        EXPECT_LT(saved[i].first, Rows);
        EXPECT_LE(saved[i].first, saved[i + 1].first);
        EXPECT_EQ(saved[i].second, Rows);
    }
}
