#pragma once

#include "common/store/account.h"
#include "common/store/paths.h"
#include "shell/core/account_backup.h"
#include "shell/core/account_setup.h"
#include "shell/core/file_swap.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every file of a folder (hidden ones too) by name with its bytes; sub-folders by name with an
// empty value; FIFOs and devices by name and "|". Two snapshots are equal when the folder is byte for byte the same.
inline QMap<QString, QByteArray> folderSnapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(info.absoluteFilePath());
        if (info.isDir())
            files.insert(info.fileName() + u'/', QByteArray());
        else if (!info.isFile() && !info.isSymLink())
            files.insert(info.fileName() + u'|', QByteArray()); // a FIFO or device: never opened
        else if (file.open(QIODevice::ReadOnly))
            files.insert(info.fileName(), file.readAll());
    }
    return files;
}

// Every step of a swap of `entries` files that all replace an old one, for injected faults.
inline std::vector<std::pair<SwapStep, int>> swapStepsOf(int entries)
{
    std::vector<std::pair<SwapStep, int>> steps{{SwapStep::WriteJournal, -1}, {SwapStep::RemoveJournal, -1}};
    for (int i = 0; i < entries; ++i) {
        steps.emplace_back(SwapStep::SetAsideOld, i);
        steps.emplace_back(SwapStep::PutNew, i);
    }
    return steps;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A data root in a temporary folder with one account 张三 whose six tables are protected with
// `password()` (cheapest key derivation) and hold a few records.
class AccountFilesTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    Paths paths{root.path()};
    QString folder;

    static QString password() { return QStringLiteral("旧密码"); }

    void SetUp() override
    {
        folder = *paths.accountFolder(u"张三");
        ASSERT_TRUE(initializeAccount(paths, folder, password(), KdfCost::minimal()).ok);
        auto account = Account::open(folder, password()).account;
        ASSERT_TRUE(account);
        for (const TableId id : AllTables) {
            RecordTable &table = account->table(id);
            for (int n = 0; n < 3; ++n) {
                std::vector<FieldValue> values;
                for (const FieldDef &field : table.layout().fields) {
                    if (field.type == FieldType::DateTime)
                        values.emplace_back(QDateTime(QDate(2016, 8, 3 + n), QTime(0, 0), Qt::UTC));
                    else
                        values.emplace_back(QStringLiteral("甲%1").arg(n));
                }
                ASSERT_EQ(table.append(values), TableError::None);
            }
        }
    }

    // A restore of `archive` into `target` with `pw`, its work folder in this data root's "temp",
    // the restored tables keyed at the cheapest cost.
    RestoreRequest restoreRequest(const QString &archive, const QString &target, const QString &pw = password()) const
    {
        RestoreRequest r;
        r.archivePath = archive;
        r.targetFolder = target;
        r.stagingRoot = paths.tempFolder();
        r.password = pw;
        r.cost = KdfCost::minimal();
        return r;
    }

    // Opens every table of `where` with `pw`; the first failure, or None.
    static TableError openAll(const QString &where, const QString &pw)
    {
        const auto opened = Account::open(where, pw, RecordTable::Access::ReadOnly);
        return opened.account ? TableError::None : opened.error;
    }
};
