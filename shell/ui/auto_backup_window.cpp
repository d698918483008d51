#include "shell/ui/auto_backup_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

AutoBackupWindow::AutoBackupWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("窗口_自动备份"));
    setWindowTitle(QStringLiteral("Zelquor进销存"));
    // The program ends when the backup is done, not when this window goes.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(380, 124);

    m_caption = new QLabel(QStringLiteral("正在备份数据，请稍候..."), this);
    m_caption->setObjectName(QStringLiteral("标签_自动备份_提示"));
    m_caption->setGeometry(20, 16, 340, 24);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("进度条_自动备份_进度"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setGeometry(20, 48, 340, 22);

    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("标签_自动备份_文件"));
    m_file->setGeometry(20, 80, 340, 24);
}

void AutoBackupWindow::showProgress(int percent, const QString &fileName)
{
    m_bar->setValue(percent);
    const QString text = QStringLiteral("正在压缩文件：") + fileName;
    m_file->setText(m_file->fontMetrics().elidedText(text, Qt::ElideMiddle, m_file->width()));
}

void AutoBackupWindow::closeEvent(QCloseEvent *event)
{
    // Closing would not stop the backup; it would only hide that it still runs.
    event->ignore();
}
