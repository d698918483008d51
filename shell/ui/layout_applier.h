#pragma once

class QWidget;

// Places the controls under `window` that the main window layout knows, found by object name
// wherever they sit (the first one found wins when a name repeats), for the window's present
// size. Controls that do not exist are skipped.
void applyMainWindowLayout(QWidget *window);
