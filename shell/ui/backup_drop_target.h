#pragma once

#include <QObject>

class Prompter;
class QWidget;

// 拖放对象_读取信息: lets a backup archive be dropped on the restore group box. A drop of anything
// but exactly one file whose extension is "zip" is refused with a message; an accepted drop
// emits archiveDropped with the file's path (the restore takes it from there).
class BackupDropTarget : public QObject {
    Q_OBJECT

public:
    // Registers itself on `target`, which owns it.
    BackupDropTarget(QWidget *target, Prompter &prompter);

    // What a drop of these local paths does (also used by the drop event).
    void acceptDroppedBackup(const QStringList &paths);

signals:
    void archiveDropped(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Prompter &m_prompter;
};
