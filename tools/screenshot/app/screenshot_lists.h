#pragma once

#include <QDir>

class MainWindow;

// Pictures of the detail lists' own windows on the purchase and sales pages: the pop-up menu
// with three rows selected, the batch date panel it opens, and the advanced and date-range
// filter panels. Gives the number of pictures that could not be made.
int shootDetailListPanels(MainWindow &main, const QDir &out);

// Pictures of the pop-up menus 进货商 and 销售商 of the two directory lists, opened by a right
// click with the first row selected. Gives the number of pictures that could not be made.
int shootDirectoryMenus(MainWindow &main, const QDir &out);
