#include "shell/core/lock_rules.h"

#include "shell/core/account_open_check.h"

UnlockOutcome unlockOutcome(const Account::OpenResult &opened)
{
    switch (judgeAccountOpen(opened).fault) {
    case OpenFault::None:
        return UnlockOutcome::Unlocked;
    case OpenFault::Damaged:
        return UnlockOutcome::TableDamaged;
    case OpenFault::Unreadable:
        return UnlockOutcome::TableUnreadable;
    case OpenFault::WrongPassword:
        break;
    }
    return opened.failedTable == ReopenOrder.front() ? UnlockOutcome::WrongPassword
                                                     : UnlockOutcome::PasswordsDisagree;
}

QString unlockRefusalMessage(const Account::OpenResult &opened)
{
    switch (unlockOutcome(opened)) {
    case UnlockOutcome::Unlocked:
        break;
    case UnlockOutcome::WrongPassword:
        return QStringLiteral("密码错误");
    case UnlockOutcome::PasswordsDisagree:
        return QStringLiteral("程序出现严重错误！数据库密码不一致！");
    case UnlockOutcome::TableDamaged:
        return damagedTableMessage(judgeAccountOpen(opened).table);
    case UnlockOutcome::TableUnreadable:
        return unreadableTableMessage(judgeAccountOpen(opened).table);
    }
    return QString();
}

QString trayToolTip(const QString &accountName, const QString &telephone)
{
    return QStringLiteral("当前账户：") + accountName + QStringLiteral("\r\nZelquor进销存\r\nTEL:") + telephone;
}

QString accountLockRefusal(const AccountLock::Result &refused)
{
    if (refused.refusal == AccountLock::Refusal::HeldElsewhere) {
        const QString holder = refused.holderPid > 0
            ? QStringLiteral("（进程号：%1）").arg(refused.holderPid) : QString();
        return QStringLiteral("这个帐号正在被另一个Zelquor进销存使用%1，不能同时登录！请先退出那个程序。").arg(holder);
    }
    return QStringLiteral("无法在帐号文件夹中建立锁定文件，不能登录！请检查文件夹的权限。");
}
