/*
 * Indexes the window's named descendants, passes their geometries with the window size to
 * layOutMainWindow and applies each returned rectangle to the widget of that name.
 */
#include "shell/ui/layout_applier.h"

#include "shell/core/main_window_layout.h"

#include <QHash>
#include <QSet>
#include <QWidget>

void applyMainWindowLayout(QWidget *window)
{
    // Built once, on the first call, from the layout's name list; widgets whose names are not in
    // it are never measured.
    static const QSet<QString> known(mainWindowLayoutNames().cbegin(), mainWindowLayoutNames().cend());
    QHash<QString, QWidget *> widgets;
    QHash<QString, QRect> present;
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *child : children) {
        const QString name = child->objectName();
        if (name.isEmpty() || !known.contains(name) || widgets.contains(name))
            continue;
        widgets.insert(name, child);
        present.insert(name, child->geometry());
    }
    const QHash<QString, QRect> placed = layOutMainWindow(window->size(), present);
    for (auto it = placed.cbegin(); it != placed.cend(); ++it)
        widgets.value(it.key())->setGeometry(it.value());
}
