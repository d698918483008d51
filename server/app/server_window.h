#pragma once

#include "server/core/server_log_model.h"

#include <QIcon>
#include <QWidget>

#include <vector>

class QListView;
class QMenu;
class QSystemTrayIcon;
class QTimer;

// The server's window: the log list and the tray entry with its blinking and its menu.
// Closing the window hides it to the tray (or minimises it where there is no tray); only the
// tray menu's 退出 ends the program.
class ServerWindow : public QWidget {
    Q_OBJECT

public:
    explicit ServerWindow(QWidget *parent = nullptr);

    // Appends the current date and time followed by `phrase` to the log, which keeps its newest
    // lines only (anyone who can connect makes it grow). The line shows at once when the log has
    // been quiet for LogBatchMs, else with the others of those milliseconds: a flood of
    // connections lays the list out ten times a second, not twice per connection.
    void appendLog(const QString &phrase);
    // Shows the lines waiting for their batch now.
    void flushLog();
    static constexpr int LogBatchMs = 100;
    // Blinks the tray icon every 500 ms while a query runs; off puts the idle icon back.
    void setBlinking(bool blinking);
    bool isBlinking() const;
    bool showsBusyIcon() const { return m_showsBusyIcon; }

    // Puts the idle icon in the tray (where there is one).
    void showTrayIcon();

signals:
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void blinkTrayIcon();
    void setTrayPicture(bool busy);

    ServerLogModel *m_logLines;
    QListView *m_log;
    QTimer *m_blinkTimer;
    QTimer *m_logBatch; // runs while lines come in quick succession
    std::vector<ServerLogModel::Entry> m_waitingLines;
    QSystemTrayIcon *m_tray;
    QMenu *m_menu;
    QIcon m_idleIcon;
    QIcon m_busyIcon;
    int m_blinkCount = 0;
    bool m_showsBusyIcon = false;
};
