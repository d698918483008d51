#include "shell/core/dropped_backup.h"

#include <gtest/gtest.h>

TEST(DroppedBackupTest, FileExtensionIsTheTextAfterTheLastDot)
{
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"", u""}, {u"备份", u""}, {u"备份.zip", u"zip"}, {u"a.tar.gz", u"gz"}, {u"备份.", u""},
        {u".zip", u"zip"}, {u"/home/x/2016年8月3日.ZIP", u"ZIP"},
    };
    for (const auto &[name, extension] : cases)
        EXPECT_EQ(fileExtension(QString::fromUtf16(name)), QString::fromUtf16(extension));
}

TEST(DroppedBackupTest, OnlyOneArchiveWithTheSmallLetterExtensionIsAccepted)
{
    EXPECT_EQ(checkDroppedBackup({QStringLiteral("/x/备份.zip")}), DroppedBackupCheck::Accepted);
    EXPECT_EQ(checkDroppedBackup({}), DroppedBackupCheck::NotOneFile);
    EXPECT_EQ(checkDroppedBackup({QStringLiteral("/x/a.zip"), QStringLiteral("/x/b.zip")}),
              DroppedBackupCheck::NotOneFile);
    EXPECT_EQ(checkDroppedBackup({QStringLiteral("/x/备份.ZIP")}), DroppedBackupCheck::NotAnArchive);
    EXPECT_EQ(checkDroppedBackup({QStringLiteral("/x/备份.rar")}), DroppedBackupCheck::NotAnArchive);
    EXPECT_EQ(checkDroppedBackup({QString()}), DroppedBackupCheck::NotAnArchive);
}
