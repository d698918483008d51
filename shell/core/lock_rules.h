#pragma once

#include "common/store/account.h"
#include "common/store/account_lock.h"
#include "common/store/table_catalog.h"

#include <QString>

#include <array>

// The order in which the tables are opened again by an unlock and after a restore; the first of
// them is the one whose failure means a wrong password.
inline constexpr std::array<TableId, 6> ReopenOrder = {
    TableId::PurchaseDirectory, TableId::SalesDirectory, TableId::MoldRecords,
    TableId::PurchaseDetail,    TableId::MoldDirectory,  TableId::SalesDetail,
};

// What an unlock attempt says, judged from the open of ReopenOrder. A refused password
// outweighs a damaged table (see judgeAccountOpen).
enum class UnlockOutcome {
    Unlocked,
    WrongPassword,        // the first table failed, and a table refused: "密码错误"
    PasswordsDisagree,    // only later tables refused: "程序出现严重错误！数据库密码不一致！"
    TableDamaged,         // no table refused the password, one is damaged: named
    TableUnreadable,      // no table refused the password, one cannot be read: named
};

UnlockOutcome unlockOutcome(const Account::OpenResult &opened);

// The message of a refused unlock (title "提示"); empty when it unlocked.
QString unlockRefusalMessage(const Account::OpenResult &opened);

// The tray icon's tooltip: "当前账户：<account>", the product name and "TEL:<telephone>", one per
// line (CR LF between them).
QString trayToolTip(const QString &accountName, const QString &telephone);

// Why the account lock could not be had, as the login and the unlock say it.
QString accountLockRefusal(const AccountLock::Result &refused);
