#include "common/ui/progress_bar.h"

#include <QStyleOptionProgressBar>

ProgressBar::ProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
}

void ProgressBar::initStyleOption(QStyleOptionProgressBar *option) const
{
    QProgressBar::initStyleOption(option);
    if (option->maximum <= option->minimum) {
        // The styles draw a busy indicator for an empty range: show an empty bar instead.
        option->minimum = 0;
        option->maximum = 1;
        option->progress = 0;
    }
}
