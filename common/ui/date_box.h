#pragma once

#include <QString>

class QDateEdit;
class QWidget;

// A date box as every panel of the program has one: today's date, the lists' date form
// ("2024年3月4日"), a calendar to pick from, and years of four digits only, as the lists compare
// dates by them.
QDateEdit *newDateBox(QWidget *parent, const QString &objectName);
