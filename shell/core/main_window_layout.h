#pragma once

#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Where the main window's controls go for a window (client) size, by fixed offsets from the
// size and from each other. `controls` holds the controls that exist, by object name, with their
// present geometry relative to their own container (the window, a tab page, a group box or a
// picture box); the measures that no rule sets (a button's width, a label's width, a search
// picture's width, the unlock panel's size, the tops of the search edits, ...) are read from it.
//
// The result holds a new geometry for every control of `controls` that a rule places; parts that
// no rule sets keep their present value. A control that is missing is skipped, and so is any
// rule that needs a measure of a missing control. Values are truncated toward zero; widths and
// heights below zero become zero (a window smaller than the frame shows nothing of a list).
//
// Besides the table of rules, the toolbar spans the window's top edge and the status bar its
// bottom edge, each keeping its own height.
QHash<QString, QRect> layOutMainWindow(QSize window, const QHash<QString, QRect> &controls);

// Every object name that layOutMainWindow places or reads.
const QStringList &mainWindowLayoutNames();
