#include "server/app/server_window.h"

#include "server/app/tray_icons.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QMenu>
#include <QListView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTimer>

#include <utility>

namespace {

constexpr int BlinkIntervalMs = 500;

} // namespace

ServerWindow::ServerWindow(QWidget *parent)
    : QWidget(parent)
    , m_logLines(new ServerLogModel(ServerLogModel::DefaultCapacity, this))
    , m_log(new QListView(this))
    , m_blinkTimer(new QTimer(this))
    , m_logBatch(new QTimer(this))
    , m_tray(new QSystemTrayIcon(this))
    , m_menu(new QMenu(this))
    , m_idleIcon(idleTrayIcon())
    , m_busyIcon(busyTrayIcon())
{
    setWindowTitle(QStringLiteral("Zelquor进销存服务器"));
    setWindowIcon(m_idleIcon);
    move(50, 50);
    resize(304, 353);

    m_log->setObjectName(QStringLiteral("列表框1"));
    m_log->setGeometry(8, 8, 280, 304);
    m_log->setModel(m_logLines);
    m_log->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every line is one row of text: with uniform sizes the view lays its rows out without
    // measuring each one.
    m_log->setUniformItemSizes(true);
    m_log->setWordWrap(false);
    m_log->setTextElideMode(Qt::ElideNone);
    m_log->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // A horizontal bar that appears only once a line is too long leaves the view's end a line
    // short, the newest line half hidden under the bar.
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_logBatch->setSingleShot(true);
    m_logBatch->setInterval(LogBatchMs);
    connect(m_logBatch, &QTimer::timeout, this, [this] {
        if (m_waitingLines.empty())
            return;
        flushLog();
        m_logBatch->start();
    });

    m_blinkTimer->setObjectName(QStringLiteral("时钟1"));
    m_blinkTimer->setInterval(BlinkIntervalMs);
    connect(m_blinkTimer, &QTimer::timeout, this, &ServerWindow::blinkTrayIcon);

    m_menu->setObjectName(QStringLiteral("菜单"));
    QAction *quit = m_menu->addAction(QStringLiteral("退出"));
    quit->setObjectName(QStringLiteral("退出"));
    connect(quit, &QAction::triggered, this, [this] {
        m_tray->hide();
        emit quitRequested();
    });

    m_tray->setIcon(m_idleIcon);
    m_tray->setContextMenu(m_menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            showNormal();
            raise();
            activateWindow();
        }
    });
}

void ServerWindow::showTrayIcon()
{
    setTrayPicture(false);
    m_tray->show();
}

void ServerWindow::appendLog(const QString &phrase)
{
    // The time as a number: a local date-time would look up the time zone for every line.
    m_waitingLines.push_back({QDateTime::currentMSecsSinceEpoch(), phrase});
    if (m_logBatch->isActive())
        return;
    flushLog();
    m_logBatch->start();
}

void ServerWindow::flushLog()
{
    if (m_waitingLines.empty())
        return;
    // Follows the end while the view is scrolled to the bottom, and stays on the same lines while
    // someone reads further up, also when the oldest lines make room for the new ones.
    QScrollBar *bar = m_log->verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    const int dropped = m_logLines->append(std::exchange(m_waitingLines, {}));
    if (following)
        m_log->scrollToBottom();
    else if (dropped > 0)
        bar->setValue(bar->value() - dropped); // one step per row
}

void ServerWindow::setBlinking(bool blinking)
{
    if (blinking) {
        if (!m_blinkTimer->isActive())
            m_blinkTimer->start();
        return;
    }
    m_blinkTimer->stop();
    setTrayPicture(false);
}

bool ServerWindow::isBlinking() const
{
    return m_blinkTimer->isActive();
}

void ServerWindow::blinkTrayIcon()
{
    ++m_blinkCount;
    setTrayPicture(m_blinkCount % 2 == 1);
}

void ServerWindow::setTrayPicture(bool busy)
{
    m_showsBusyIcon = busy;
    m_tray->setIcon(busy ? m_busyIcon : m_idleIcon);
}

void ServerWindow::closeEvent(QCloseEvent *event)
{
    // The server keeps serving with its window out of sight.
    event->ignore();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        setTrayPicture(false);
        hide();
    } else {
        showMinimized();
    }
}

void ServerWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_log->setGeometry(8, 8, width() - 32, height() - 54);
}
