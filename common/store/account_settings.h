#pragma once

#include "common/store/ini_file.h"
#include "common/store/ledger_side.h"

#include <QString>

#include <optional>

// The saved order of a detail list: oldest first, newest first, or the table's own order.
enum class ListSortOrder { Forward, Reverse, None };

// Which columns the sales list fills: all, or only the common sizes 35..42.
enum class SalesLoadMode { Normal, Fast };

// The keys of an account's 程序配置.ini with their texts and defaults. Each getter reads the
// file; a setter returns false when the file could not be written.
class AccountSettings {
public:
    explicit AccountSettings(const QString &accountFolder);

    // 排列顺序 of [销售管理] or [进货管理], default "正向".
    QString sortOrderText(LedgerSide side) const;
    // "正向" and "逆向" name their orders; any other text is applied as no order.
    ListSortOrder sortOrder(LedgerSide side) const;
    bool setSortOrder(LedgerSide side, ListSortOrder order);

    // [销售管理] 运行模式; nothing when the value is neither "普通模式" nor "极速模式".
    QString loadModeText() const;
    std::optional<SalesLoadMode> loadMode() const;
    bool setLoadMode(SalesLoadMode mode);

    // [数据备份] 自动备份: on when the text is "真" (the default).
    bool autoBackup() const;
    bool setAutoBackup(bool on);

    // [数据备份] 提醒数值 in megabytes, default "500"; valid from 10 to 2048.
    QString reminderText() const;
    bool setReminderText(const QString &megabytes);
    static bool isValidReminder(double megabytes);
    static constexpr int DefaultReminder = 500;

    // Oversized or NotAFile: the file is no settings file, every key reads as its default and no
    // setter writes (see IniFile).
    IniFile::Condition fileCondition() const { return m_ini.condition(); }

    // The three values a new account starts with, in the order they are written.
    bool writeNewAccountDefaults();

    static QString sortOrderName(ListSortOrder order);
    static QString loadModeName(SalesLoadMode mode);

private:
    IniFile m_ini;
};
