#pragma once

#include <QIcon>

// The image of toolbar button `index` (0 .. 11), drawn by the program itself on a 32 x 32 grid.
QIcon toolbarIcon(int index);
