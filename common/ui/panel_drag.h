#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Lets the user move a floating panel by dragging one of its labels with the left button, as a
// window is moved by its title bar. The panel moves within its parent widget. Owned by the handle
// widget (a child QObject of it).
class PanelDrag : public QObject {
public:
    // Makes `handle` (a child of `panel`) move `panel` when dragged.
    static void install(QWidget *handle, QWidget *panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PanelDrag(QWidget *handle, QWidget *panel);

    QWidget *m_panel;
    QPoint m_grabOffset; // where in the panel the press landed, in the parent's coordinates
};
