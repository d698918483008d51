#pragma once

#include <QWidget>

class QCloseEvent;
class QLabel;
class QProgressBar;

// The small window that stays on screen while the automatic backup at exit writes its archive,
// after the main window has gone: the caption "正在备份数据，请稍候...", a progress bar and the
// file being compressed. It cannot be closed by the user; the backup closes it when the archive
// is written.
//
// Thread rules: UI thread only.
class AutoBackupWindow : public QWidget {
    Q_OBJECT

public:
    explicit AutoBackupWindow(QWidget *parent = nullptr);

    void showProgress(int percent, const QString &fileName);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_caption = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_file = nullptr;
};
