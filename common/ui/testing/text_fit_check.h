#pragma once

#include <QStringList>

class QWidget;

// Finds texts that a user cannot read whole: for every visible label, push button, radio button,
// check box and tool button under `root` (the root included), the text must fit the control's
// contents rectangle in the control's own font (label margins and indents, button padding and
// indicators taken off), each visible character must lie inside every ancestor, and no visible
// sibling stacked above the control may cover a character. A visible toolbar extension button
// (a toolbar too narrow for its buttons) counts as well.
//
// Gives one line per fault: the control's object name (or class), its text and what is wrong.
// Meant for tests that open every page and panel of a window: it looks only at what is shown.
QStringList unreadableTexts(QWidget *root);
