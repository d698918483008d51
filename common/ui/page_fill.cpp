/*
 * Puts content into a zero-margin, zero-spacing vertical layout on its parent, so it follows every
 * resize.
 */
#include "common/ui/page_fill.h"

#include <QVBoxLayout>
#include <QWidget>

void fillPage(QWidget *content)
{
    auto *layout = new QVBoxLayout(content->parentWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
}
