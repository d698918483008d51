/*
 * Turns files dropped on a watched widget into a restore request. The event filter accepts any
 * drag that carries URLs, collects the dropped paths and, once the drop has finished,
 * acceptDroppedBackup checks them: it either shows a refusal through the prompter or emits
 * archiveDropped with the path.
 */
#include "shell/ui/backup_drop_target.h"

#include "common/ui/prompter.h"
#include "shell/core/dropped_backup.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

// Parented to the target, so it is deleted with that widget; without setAcceptDrops the widget
// gets no drag events for the filter to see.
BackupDropTarget::BackupDropTarget(QWidget *target, Prompter &prompter)
    : QObject(target)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("拖放对象_读取信息"));
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

void BackupDropTarget::acceptDroppedBackup(const QStringList &paths)
{
    // checkDroppedBackup classifies the whole list; only Accepted reads it, taking its first
    // entry.
    switch (checkDroppedBackup(paths)) {
    case DroppedBackupCheck::NotOneFile:
        m_prompter.message(QStringLiteral("提示"), QStringLiteral("不能识别非单文件的文件数组！"));
        return;
    case DroppedBackupCheck::NotAnArchive:
        m_prompter.message(QStringLiteral("抱歉"), QStringLiteral("文件不是程序生成的压缩包！"));
        return;
    case DroppedBackupCheck::Accepted:
        emit archiveDropped(paths.front());
        return;
    }
}

bool BackupDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Accepting enter and move is what lets the drop happen at all; drags without URLs are
        // left to the widget.
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasUrls())
            return false;
        QStringList paths;
        // A URL that is not a local file (a web link) names no file: it counts as an empty path.
        for (const QUrl &url : drop->mimeData()->urls())
            paths << (url.isLocalFile() ? url.toLocalFile() : QString());
        drop->acceptProposedAction();
        // The messages are shown after the drag-and-drop operation has finished.
        QMetaObject::invokeMethod(this, [this, paths] { acceptDroppedBackup(paths); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
