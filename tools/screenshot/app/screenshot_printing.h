#pragma once

#include <QDir>

class MainWindow;

// Pictures of printing for the screenshot run: the print settings window of the sales list with
// a few choices made, the print preview, two of its pages as images and the whole report as a
// PDF. Gives the number of pictures that could not be made.
int shootPrinting(MainWindow &main, const QDir &out);
