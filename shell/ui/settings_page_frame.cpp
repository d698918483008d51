/*
 * Builds on the given settings page two group boxes at fixed positions: the backup group, with the
 * on and off radios and a reminder row, and the restore group. The widgets are parented to the
 * page and the frame object hangs on the page as well, so all of them go away with the page. The
 * reminder row is spaced from the measured width of its leading label.
 */
#include "shell/ui/settings_page_frame.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

SettingsPageFrame::SettingsPageFrame(QWidget *page)
    : QObject(page)
{
    // Parented to the page, not to this object, so the group boxes appear on it.
    m_backupGroup = new QGroupBox(QStringLiteral("数据备份"), page);
    m_backupGroup->setObjectName(QStringLiteral("分组框_程序设置_数据备份"));
    m_backupGroup->setGeometry(8, 8, 320, 300);

    m_autoBackupOn = new QRadioButton(QStringLiteral("打开自动备份"), m_backupGroup);
    m_autoBackupOn->setObjectName(QStringLiteral("单选框_打开自动备份"));
    m_autoBackupOn->setGeometry(16, 28, 130, 22);
    m_autoBackupOff = new QRadioButton(QStringLiteral("关闭自动备份"), m_backupGroup);
    m_autoBackupOff->setObjectName(QStringLiteral("单选框_关闭自动备份"));
    m_autoBackupOff->setGeometry(160, 28, 130, 22);

    auto *reminderLead = new QLabel(QStringLiteral("当文件大于："), m_backupGroup);
    const int leadWidth = reminderLead->sizeHint().width();
    reminderLead->setGeometry(16, 96, leadWidth, 24);
    m_reminderEdit = new QLineEdit(QStringLiteral("500"), m_backupGroup);
    m_reminderEdit->setObjectName(QStringLiteral("编辑框_自动备份磁盘清理提醒"));
    // Example: with a lead width of 70 the edit spans x 88 to 144, and the tail label below starts
    // at 16 + 70 + 62 = 148, four pixels to the right.
    m_reminderEdit->setGeometry(16 + leadWidth + 2, 96, 56, 24);
    m_reminderEdit->setAlignment(Qt::AlignCenter);
    auto *reminderTail = new QLabel(QStringLiteral("MB 时提醒我"), m_backupGroup);
    reminderTail->setGeometry(16 + leadWidth + 62, 96, 120, 24);
    auto *rangeLabel = new QLabel(QStringLiteral("范围：10 - 2048 MB"), m_backupGroup);
    rangeLabel->setGeometry(16, 128, 180, 22);

    m_restoreGroup = new QGroupBox(QStringLiteral("读取信息"), page);
    m_restoreGroup->setObjectName(QStringLiteral("分组框_程序设置_读取信息"));
    // The constructor placed this group box; MainWindow passes it to the drop target for dropped
    // archives.
    m_restoreGroup->setGeometry(952, 8, 360, 420);
}
