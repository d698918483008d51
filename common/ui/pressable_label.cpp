/*
 * A label with a pointing-hand cursor that emits pressed on a left-button press, after QLabel's
 * own press handling.
 */
#include "common/ui/pressable_label.h"

#include <QMouseEvent>

PressableLabel::PressableLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

void PressableLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit pressed();
}
