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

// Finds lists that a user cannot read whole: every visible item view under `root` (the root
// included) must lie whole inside every ancestor and under no visible control stacked above it or
// above one of its ancestors, so that its last row and its scroll bars show (columns beyond its
// right edge are reached by the horizontal bar); and in a table view every shown column's header
// text must fit its section, and every figure (a cell holding a number text) in the rows in view
// must fit its column, not be cut with an ellipsis.
//
// Gives one line per fault, as unreadableTexts does. Floating panels lie over lists by design:
// call it while none is open.
QStringList unreadableLists(QWidget *root);
