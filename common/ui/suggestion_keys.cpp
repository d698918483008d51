/*
 * Moves the current row of a suggestion list for Up and Down, and tells for Enter or Return
 * whether the caller should choose it.
 */
#include "common/ui/suggestion_keys.h"

#include <QLineEdit>
#include <QListWidget>

bool navigateSuggestions(QLineEdit *edit, QListWidget *suggestions, int key)
{
    const int count = suggestions->count();
    const int current = suggestions->currentRow();
    switch (key) {
    case Qt::Key_Up:
        edit->cursorForward(false);
        if (current > 0 && current < count)
            suggestions->setCurrentRow(current - 1);
        return false;
    case Qt::Key_Down:
        // With three items: row -1 goes to 0, row 0 goes to 1, and row 2 stays at 2.
        if (current < 0 && count > 0)
            suggestions->setCurrentRow(0);
        else if (current >= 0 && current < count - 1)
            suggestions->setCurrentRow(current + 1);
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return current >= 0;
    default:
        return false;
    }
}
