#pragma once

#include <QDir>

class MainWindow;

// Pictures of the detail lists' own windows on the purchase and sales pages: the pop-up menu
// with three rows selected, the batch date panel it opens, and the advanced and date-range
// filter panels. Gives the number of pictures that could not be made.
int shootDetailListPanels(MainWindow &main, const QDir &out);
