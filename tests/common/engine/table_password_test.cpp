// Password protection: who may open a table, what the file gives away, and that rewrites never
// reuse a keystream.

#include "engine_test_support.h"

#include "common/engine/record_table.h"
#include "common/engine/table_protected_copy.h"
#include "common/text/gbk.h"

#include <QtEndian>

#include <sodium.h>

using namespace enginetest;

namespace {

// Offsets into a protected table's file: the reserved header begins at 0x1C, with the salt 12
// bytes in and the 24-byte nonce base 60 bytes in, as DocumentedConstruction reads them.
constexpr qsizetype Reserved = 0x1C;
constexpr qsizetype SaltAt = Reserved + 12;
constexpr qsizetype NonceBaseAt = Reserved + 60;
// Data start and record size for the tables folder.create makes; record n starts at DataStart +
// RecordLength*(n-1), so record 3 begins at 980 + 2*542 = 2064.
constexpr qsizetype DataStart = 980;
constexpr qsizetype RecordLength = 542;

// Opens read-only so that the open itself writes nothing to the file, and returns only the error,
// TableError::None on success.
TableError openError(const QString &path, const QString &password)
{
    return RecordTable::open(path, password, RecordTable::Access::ReadOnly).error;
}

QByteArray storedRecord(const QString &path, int n)
{
    // n counts from 1; the slice includes the 4-byte prefix that holds the write counter and the
    // deletion mark.
    return fileBytes(path).mid(DataStart + RecordLength * (n - 1), RecordLength);
}

TEST(TablePassword, OnlyTheRightPasswordOpensAProtectedTable)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 2, QStringLiteral("鞋底2024"));
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->isProtected());
    const QString path = table->path();
    // Closes the table before it is reopened from its path.
    table.reset();

    EXPECT_EQ(openError(path, QStringLiteral("鞋底2024")), TableError::None);
    // An empty text, a different digit, a trailing space and a short text must each be refused;
    // only an exact match opens.
    for (const QString &wrong : {QString(), QStringLiteral("鞋底2025"), QStringLiteral("鞋底2024 "), QStringLiteral("x")})
        EXPECT_EQ(openError(path, wrong), TableError::WrongPassword) << wrong.toStdString();
    auto reopened = openOrFail(path, QStringLiteral("鞋底2024"));
    ASSERT_TRUE(reopened);
    EXPECT_EQ(codesOf(*reopened), (std::vector<QString>{"1", "2"}));
}

TEST(TablePassword, TheEmptyPasswordProtectsToo)
{
    TableFolder folder;
    // An empty QString given as the password still protects the table, unlike create called
    // without a password argument.
    auto table = folder.create(QStringLiteral("t"), 1, QString());
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->isProtected());
    const QString path = table->path();
    table.reset();
    EXPECT_EQ(openError(path, QString()), TableError::None);
    EXPECT_EQ(openError(path, QStringLiteral("x")), TableError::WrongPassword);
}

TEST(TablePassword, ATableNeverGivenOneOpensWithAnyAndStaysClear)
{
    TableFolder folder;
    // With no password argument the table is created unprotected.
    auto table = folder.create(QStringLiteral("t"), 2);
    ASSERT_TRUE(table);
    const QString path = table->path();
    table.reset();
    for (const QString &any : {QString(), QStringLiteral("abc"), QStringLiteral("密码")}) {
        auto opened = openOrFail(path, any);
        ASSERT_TRUE(opened);
        EXPECT_FALSE(opened->isProtected());
        // Writing under each password shows that every password was accepted for writing too, not
        // only for reading.
        ASSERT_EQ(opened->writeField(1, Remark, QStringLiteral("由%1写").arg(any)), TableError::None);
        EXPECT_EQ(opened->read(2).text(Code), QStringLiteral("2"));
    }
    // The 84 bytes from 0x1C are the whole protection header: 4 version + 4 ops + 4 memory + 16
    // salt + 32 verifier + 24 nonce base; an unprotected table keeps all of them zero.
    EXPECT_EQ(fileBytes(path).mid(0x1C, 84), QByteArray(84, '\0'));
}

TEST(TablePassword, ChangingItKeepsTheDataAndRetiresTheOldOne)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 4, QStringLiteral("old"));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->markDeleted(3), TableError::None);
    ASSERT_EQ(table->findFirst(Code, u"4"), 4);
    // The salt is read before the change so the test can show that setPassword draws a new one.
    const QByteArray oldSalt = fileBytes(table->path()).mid(SaltAt, 16);

    ASSERT_EQ(table->setPassword(QStringLiteral("新密码"), KdfCost::minimal()), TableError::None);
    EXPECT_NE(fileBytes(table->path()).mid(SaltAt, 16), oldSalt);
    // The open object goes on working under the new key.
    ASSERT_EQ(table->writeField(1, Party, QStringLiteral("改名后的厂")), TableError::None);
    ASSERT_EQ(table->append(purchaseValues(5)), TableError::None);
    // Record 4 is still found by its code after the rewrite under the new key.
    EXPECT_EQ(table->findFirst(Code, u"4"), 4);
    const QString path = table->path();
    table.reset();

    // The old password no longer opens the file.
    EXPECT_EQ(openError(path, QStringLiteral("old")), TableError::WrongPassword);
    // Read-only, so that the mark is seen as the file keeps it (a read-write open purges it).
    auto reopened = openOrFail(path, QStringLiteral("新密码"), RecordTable::Access::ReadOnly);
    ASSERT_TRUE(reopened);
    // Record 3 stays listed because the read-only open does not purge it; record 5 is the one
    // appended after the change.
    EXPECT_EQ(codesOf(*reopened), (std::vector<QString>{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(reopened->read(3).isDeleted());
    EXPECT_EQ(reopened->read(1).text(Party), QStringLiteral("改名后的厂"));
    EXPECT_EQ(reopened->read(2).text(Party), QStringLiteral("温州鹿城鞋材厂"));
}

TEST(TablePassword, AProtectedCopyTakesTheNewPasswordAndLeavesTheTableAsItIs)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 3, QStringLiteral("old"));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->markDeleted(2), TableError::None);
    const QByteArray before = fileBytes(table->path());
    const QString copy = folder.path(QStringLiteral("copy"));

    ASSERT_EQ(writeProtectedCopy(*table, copy, QStringLiteral("新"), KdfCost::minimal()), TableError::None);
    // Writing the copy leaves the source file unchanged byte for byte.
    EXPECT_EQ(fileBytes(table->path()), before);
    // The table goes on under its old key.
    ASSERT_EQ(table->append(purchaseValues(4)), TableError::None);
    // The copy's password is independent of the table's.
    EXPECT_EQ(openError(copy, QStringLiteral("old")), TableError::WrongPassword);
    auto reopened = openOrFail(copy, QStringLiteral("新"));
    ASSERT_TRUE(reopened);
    // The deletion mark came along: opening the copy purges the marked record as for any table.
    EXPECT_EQ(codesOf(*reopened), (std::vector<QString>{"1", "3"}));

    // An existing file is never overwritten, nor followed when it is a link.
    const QByteArray copied = fileBytes(copy);
    // A second copy onto the existing path fails with Io and leaves that file's bytes as they
    // were.
    EXPECT_EQ(writeProtectedCopy(*table, copy, QStringLiteral("再"), KdfCost::minimal()), TableError::Io);
    EXPECT_EQ(fileBytes(copy), copied);
}

TEST(TablePassword, AProtectedFileHoldsNeitherTextsNorPasswordInTheClear)
{
    const QString name = QStringLiteral("晋江市陈埭镇鸿星鞋业有限公司");
    const QString password = QStringLiteral("secret-密码");
    TableFolder folder;
    auto clear = folder.create(QStringLiteral("clear"), 0);
    auto hidden = folder.create(QStringLiteral("hidden"), 0, password);
    ASSERT_TRUE(clear && hidden);
    for (RecordTable *table : {clear.get(), hidden.get()}) {
        ASSERT_EQ(table->append(purchaseValues(1, name)), TableError::None);
        ASSERT_EQ(table->append(purchaseValues(2)), TableError::None);
        ASSERT_EQ(table->writeField(2, Contact, name), TableError::None);
    }
    // The name in GBK, the encoding the table stores texts in, so the search looks for the bytes
    // an unprotected table would hold.
    const QByteArray gbkName = *gbk::encode(name);
    // The search itself works: the clear table shows the name.
    EXPECT_TRUE(fileBytes(clear->path()).contains(gbkName));
    const QByteArray bytes = fileBytes(hidden->path());
    EXPECT_FALSE(bytes.contains(gbkName));
    // The first eight bytes, four of the name's characters, must not appear either, so no fragment
    // of a field shows.
    EXPECT_FALSE(bytes.contains(gbkName.left(8)));
    // Neither the UTF-8 nor the GBK form of the name or of the password may appear.
    EXPECT_FALSE(bytes.contains(name.toUtf8()));
    EXPECT_FALSE(bytes.contains(password.toUtf8()));
    EXPECT_FALSE(bytes.contains(*gbk::encode(password)));
    EXPECT_FALSE(bytes.contains(*gbk::encode(u"TPR大底")));
}

TEST(TablePassword, EveryVersionOfARecordGetsItsOwnKeystream)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 0, QStringLiteral("pw"));
    ASSERT_TRUE(table);
    // Two identical records must not encrypt alike.
    ASSERT_EQ(table->append(purchaseValues(1)), TableError::None);
    ASSERT_EQ(table->append(purchaseValues(1)), TableError::None);
    const QString path = table->path();
    // Bytes 0–3 are skipped because the two records' counters may match, but their slots differ,
    // so their bodies must not.
    EXPECT_NE(storedRecord(path, 1).mid(4), storedRecord(path, 2).mid(4));

    // Writing the same value again changes the counter and every stored byte after it.
    const QByteArray first = storedRecord(path, 1);
    ASSERT_EQ(table->writeField(1, Code, QStringLiteral("1")), TableError::None);
    const QByteArray second = storedRecord(path, 1);
    // The first 4 bytes are a little-endian counter in the low 31 bits with the deletion mark in
    // the top bit; masking with 0x7FFFFFFF reads the counter alone.
    const quint32 counterBefore = qFromLittleEndian<quint32>(first.constData()) & 0x7FFFFFFF;
    const quint32 counterAfter = qFromLittleEndian<quint32>(second.constData()) & 0x7FFFFFFF;
    // The counter wraps within 31 bits: 0x7FFFFFFF + 1 masks to 0.
    EXPECT_EQ(counterAfter, (counterBefore + 1) & 0x7FFFFFFF);
    int sameBytes = 0;
    for (qsizetype i = 4; i < RecordLength; ++i)
        sameBytes += first[i] == second[i];
    // Under a new keystream each byte matches with a chance of 1 in 256, so about 538/256 ≈ 2
    // bytes match; a repeated keystream would leave all 538 equal.
    EXPECT_LT(sameBytes, 20); // about 2 of 538 by chance

    // Marking a record deleted touches only its prefix.
    ASSERT_EQ(table->markDeleted(1), TableError::None);
    const QByteArray marked = storedRecord(path, 1);
    // The body stays unchanged because the nonce masks off the mark bit, so the keystream is still
    // the one the counter picks.
    EXPECT_EQ(marked.mid(4), second.mid(4));
    // Only the top bit is set; the counter beneath it keeps its value.
    EXPECT_EQ(qFromLittleEndian<quint32>(marked.constData()), qFromLittleEndian<quint32>(second.constData()) | 0x80000000u);
}

TEST(TablePassword, PurgeAndPasswordChangeTakeAFreshNonceBase)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 3, QStringLiteral("pw"));
    ASSERT_TRUE(table);
    const QString path = table->path();
    // The 24-byte nonce base is read before and after the purge.
    const QByteArray base1 = fileBytes(path).mid(NonceBaseAt, 24);
    const QByteArray thirdBefore = storedRecord(path, 3);
    ASSERT_EQ(table->markDeleted(1), TableError::None);
    ASSERT_EQ(table->purgeDeleted(), TableError::None);
    const QByteArray base2 = fileBytes(path).mid(NonceBaseAt, 24);
    EXPECT_NE(base1, base2);
    // After record 1 is purged, the former record 3 sits in slot 2, and its body must be encrypted
    // again under the new base rather than copied.
    EXPECT_NE(storedRecord(path, 2).mid(4), thirdBefore.mid(4));
    // Setting the same password again still draws a new nonce base.
    ASSERT_EQ(table->setPassword(QStringLiteral("pw"), KdfCost::minimal()), TableError::None);
    EXPECT_NE(fileBytes(path).mid(NonceBaseAt, 24), base2);
    table.reset();
    auto reopened = openOrFail(path, QStringLiteral("pw"));
    ASSERT_TRUE(reopened);
    // The purge held: only codes 2 and 3 remain.
    EXPECT_EQ(codesOf(*reopened), (std::vector<QString>{"2", "3"}));
}

TEST(TablePassword, TheCostIsStoredAndKeptWithinBounds)
{
    TableFolder folder;
    auto table = folder.create(QStringLiteral("t"), 1);
    ASSERT_TRUE(table);
    // A cost of zero operations and zero memory is raised to the minimum instead of being stored
    // as given.
    ASSERT_EQ(table->setPassword(QStringLiteral("pw"), KdfCost{0, 0}), TableError::None);
    const QByteArray header = fileBytes(table->path());
    const KdfCost minimal = KdfCost::minimal();
    // Reserved+0 holds format version 1, +4 the ops limit and +8 the memory limit in KiB.
    EXPECT_EQ(qFromLittleEndian<quint32>(header.constData() + Reserved), 1u);
    EXPECT_EQ(qFromLittleEndian<quint32>(header.constData() + Reserved + 4), minimal.opsLimit);
    EXPECT_EQ(qFromLittleEndian<quint32>(header.constData() + Reserved + 8), minimal.memLimitKiB);
    table.reset();
    // The raised cost is the one used to reopen, so the password still opens the table.
    EXPECT_EQ(openError(folder.path(QStringLiteral("t")), QStringLiteral("pw")), TableError::None);
}

// Decrypts a protected file with libsodium directly, following docs/formats/edb.md, so the format
// stays what other readers expect. Record bodies of 538, 360 and 1496 bytes take both of the
// engine's keystream paths (short and long tails of the 512-byte batches).
class DocumentedConstruction : public testing::TestWithParam<int> {};

TEST_P(DocumentedConstruction, DecryptsEveryRecord)
{
    TableLayout layout;
    switch (GetParam()) {
    case 0: layout = purchaseLayout(); break;
    case 1: layout = directoryLayout(); break;
    default:
        layout = directoryLayout();
        // Case 2 widens the directory layout to 1500-byte records with a 100-byte text field at
        // offset 1400, giving bodies of 1496 bytes.
        layout.recordLength = 1500;
        layout.fields.push_back({QStringLiteral("备注"), FieldType::Text, 1400, 100});
    }
    const int codeField = layout.fieldIndex(u"系统编码");
    TableFolder folder;
    const QString password = QStringLiteral("口令");
    // The table is created empty, opened with an empty password and then protected by setPassword,
    // so the password change writes the header.
    auto table = RecordTable::open(folder.createEmpty(QStringLiteral("t"), layout), QString()).table;
    ASSERT_TRUE(table);
    ASSERT_EQ(table->setPassword(password, KdfCost::minimal()), TableError::None);
    for (int i = 0; i < 3; ++i) {
        std::vector<FieldValue> values;
        for (const FieldDef &field : layout.fields)
            values.push_back(field.type == FieldType::DateTime ? FieldValue(dayOf(i)) : FieldValue(QString()));
        values[size_t(codeField)] = QString::number(i + 1);
        ASSERT_EQ(table->append(values), TableError::None);
    }
    // Rewriting record 2's code raises its counter, so that slot decrypts with a counter different
    // from the other two.
    ASSERT_EQ(table->writeField(2, codeField, QStringLiteral("改")), TableError::None);

    const QByteArray file = fileBytes(table->path());
    const auto *reserved = reinterpret_cast<const uchar *>(file.constData()) + Reserved;
    ASSERT_EQ(qFromLittleEndian<quint32>(reserved), 1u);
    const QByteArray utf8 = password.toUtf8();
    uchar master[32], recordKey[32], verifier[32];
    // The master key is Argon2id over the UTF-8 password with the salt, ops limit and memory limit
    // from the header; the header keeps memory in KiB, while crypto_pwhash takes bytes.
    ASSERT_EQ(crypto_pwhash(master, 32, utf8.constData(), quint64(utf8.size()), reserved + 12,
                            qFromLittleEndian<quint32>(reserved + 4),
                            size_t(qFromLittleEndian<quint32>(reserved + 8)) * 1024,
                            crypto_pwhash_ALG_ARGON2ID13), 0);
    // Two subkeys come from the master key: id 1 keys the records, and id 2 is the verifier stored
    // at Reserved+28.
    crypto_kdf_derive_from_key(recordKey, 32, 1, "edbreck1", master);
    crypto_kdf_derive_from_key(verifier, 32, 2, "edbveri1", master);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(verifier), 32), file.mid(Reserved + 28, 32));

    // The data start is 116 bytes plus 72 per field, e.g. 116 + 72*12 = 980 for a layout of 12
    // fields.
    const qsizetype dataStart = 116 + 72 * qsizetype(layout.fields.size());
    const QStringList codes{"1", "改", "3"};
    for (int slot = 0; slot < 3; ++slot) {
        QByteArray record = file.mid(dataStart + slot * qsizetype(layout.recordLength), layout.recordLength);
        auto *p = reinterpret_cast<uchar *>(record.data());
        uchar nonce[24];
        std::memcpy(nonce, reserved + 60, 24);
        uchar mix[12];
        // The first 12 bytes of the nonce base are XORed with the slot number (8 bytes,
        // little-endian) and the record's counter without its mark bit (4 bytes), so each slot and
        // each rewrite gets its own nonce.
        qToLittleEndian<quint64>(quint64(slot), mix);
        qToLittleEndian<quint32>(qFromLittleEndian<quint32>(p) & 0x7FFFFFFF, mix + 8);
        for (int i = 0; i < 12; ++i)
            nonce[i] ^= mix[i];
        // The 4-byte prefix stays in the clear; the body from byte 4 on is XORed with the
        // XChaCha20 keystream starting at block 0.
        crypto_stream_xchacha20_xor_ic(p + 4, p + 4, layout.recordLength - 4, nonce, 0, recordKey);
        const FieldDef &code = layout.fields[size_t(codeField)];
        const QByteArray expected = *gbk::encode(codes[slot]);
        // The code field holds the GBK text padded with zero bytes to the field's width.
        EXPECT_EQ(record.mid(code.offset, code.width), expected + QByteArray(code.width - expected.size(), '\0')) << slot;
        for (size_t f = 0; f < layout.fields.size(); ++f) {
            const FieldDef &field = layout.fields[f];
            if (int(f) != codeField && field.type == FieldType::Text) {
                // Every other text field was written empty, which decrypts to all zero bytes.
                EXPECT_EQ(record.mid(field.offset, field.width), QByteArray(field.width, '\0')) << slot << ' ' << f;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RecordLengths, DocumentedConstruction, testing::Values(0, 1, 2));

} // namespace
