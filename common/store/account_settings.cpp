/*
 * Maps an account's settings to sections and keys of its settings file through IniFile, turning
 * the stored texts into enum values and back. Each getter rereads the file and each setter
 * rewrites it. The two name functions give the exact texts that both reading and writing compare
 * against.
 */
#include "common/store/account_settings.h"

#include "common/store/paths.h"

namespace {

// Any side other than Sales gets the purchase section.
QString sectionOf(LedgerSide side)
{
    return side == LedgerSide::Sales ? QStringLiteral("销售管理") : QStringLiteral("进货管理");
}

const QString SortKey = QStringLiteral("排列顺序");
const QString SalesSection = QStringLiteral("销售管理");
const QString LoadModeKey = QStringLiteral("运行模式");
const QString BackupSection = QStringLiteral("数据备份");
const QString AutoBackupKey = QStringLiteral("自动备份");
const QString ReminderKey = QStringLiteral("提醒数值");

} // namespace

AccountSettings::AccountSettings(const QString &accountFolder)
    : m_ini(Paths::settingsPath(accountFolder))
{
}

QString AccountSettings::sortOrderName(ListSortOrder order)
{
    switch (order) {
    case ListSortOrder::Forward: return QStringLiteral("正向");
    case ListSortOrder::Reverse: return QStringLiteral("逆向");
    // None falls through to "不排序". sortOrder maps every text matching neither name to None, so
    // "不排序" and unknown texts read alike.
    case ListSortOrder::None: break;
    }
    return QStringLiteral("不排序");
}

QString AccountSettings::loadModeName(SalesLoadMode mode)
{
    return mode == SalesLoadMode::Fast ? QStringLiteral("极速模式") : QStringLiteral("普通模式");
}

QString AccountSettings::sortOrderText(LedgerSide side) const
{
    // An absent key reads as the Forward name, so an older account sorts forward, while
    // writeNewAccountDefaults stores None for new ones.
    return m_ini.value(sectionOf(side), SortKey, sortOrderName(ListSortOrder::Forward));
}

ListSortOrder AccountSettings::sortOrder(LedgerSide side) const
{
    const QString text = sortOrderText(side);
    if (text == sortOrderName(ListSortOrder::Forward))
        return ListSortOrder::Forward;
    if (text == sortOrderName(ListSortOrder::Reverse))
        return ListSortOrder::Reverse;
    return ListSortOrder::None;
}

bool AccountSettings::setSortOrder(LedgerSide side, ListSortOrder order)
{
    return m_ini.setValue(sectionOf(side), SortKey, sortOrderName(order));
}

QString AccountSettings::loadModeText() const
{
    return m_ini.value(SalesSection, LoadModeKey);
}

// Any text other than the two exact mode names gives nullopt, leaving the choice to the caller.
std::optional<SalesLoadMode> AccountSettings::loadMode() const
{
    const QString text = loadModeText();
    if (text == loadModeName(SalesLoadMode::Normal))
        return SalesLoadMode::Normal;
    if (text == loadModeName(SalesLoadMode::Fast))
        return SalesLoadMode::Fast;
    return std::nullopt;
}

bool AccountSettings::setLoadMode(SalesLoadMode mode)
{
    return m_ini.setValue(SalesSection, LoadModeKey, loadModeName(mode));
}

bool AccountSettings::autoBackup() const
{
    // Only the exact text "真" is on; "假" or any other stored text is off, while an absent key
    // reads as on.
    return m_ini.value(BackupSection, AutoBackupKey, QStringLiteral("真")) == u"真";
}

bool AccountSettings::setAutoBackup(bool on)
{
    return m_ini.setValue(BackupSection, AutoBackupKey, on ? QStringLiteral("真") : QStringLiteral("假"));
}

QString AccountSettings::reminderText() const
{
    return m_ini.value(BackupSection, ReminderKey, QString::number(DefaultReminder));
}

bool AccountSettings::setReminderText(const QString &megabytes)
{
    return m_ini.setValue(BackupSection, ReminderKey, megabytes);
}

bool AccountSettings::isValidReminder(double megabytes)
{
    // Both bounds are inclusive: 10 and 2048 pass, 9.5 fails. NaN fails both comparisons.
    return megabytes >= 10 && megabytes <= 2048;
}

bool AccountSettings::writeNewAccountDefaults()
{
    // && stops at the first failed write, so the values after it stay unwritten.
    return setSortOrder(LedgerSide::Sales, ListSortOrder::None)
        && setSortOrder(LedgerSide::Purchase, ListSortOrder::None)
        && setLoadMode(SalesLoadMode::Normal);
}
