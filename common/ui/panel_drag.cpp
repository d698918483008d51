/*
 * Moves a panel within its parent while the left button drags a handle, through an event filter
 * that the handle owns.
 */
#include "common/ui/panel_drag.h"

#include <QMouseEvent>
#include <QWidget>

void PanelDrag::install(QWidget *handle, QWidget *panel)
{
    handle->installEventFilter(new PanelDrag(handle, panel));
}

PanelDrag::PanelDrag(QWidget *handle, QWidget *panel)
    : QObject(handle), m_panel(panel)
{
}

bool PanelDrag::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *parent = m_panel->parentWidget();
    if (!parent || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove))
        return QObject::eventFilter(watched, event);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint at = parent->mapFromGlobal(mouse->globalPosition().toPoint());
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        // Example: panel at (100, 50) and a press at (130, 60) in the parent give an offset of
        // (30, 10); a move to (200, 90) then puts the panel at (170, 80).
        m_grabOffset = at - m_panel->pos();
        return true;
    }
    if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
        m_panel->move(at - m_grabOffset);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
