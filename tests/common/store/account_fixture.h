#pragma once

#include "common/store/account.h"
#include "common/store/paths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A temporary data root with one account folder whose six tables exist, protected with
// `password` at the cheapest key-derivation cost.
class AccountFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    Paths paths{root.path()};
    QString folder = *paths.accountFolder(u"测试帐号");
    const QString password = QStringLiteral("密码123");

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(createMissingTables(folder, password, KdfCost::minimal()).error, TableError::None);
    }

    std::unique_ptr<Account> openAccount()
    {
        auto result = Account::open(folder, password);
        EXPECT_EQ(result.error, TableError::None);
        return std::move(result.account);
    }
};
