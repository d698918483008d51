#pragma once

#include <QObject>

class MonthlyStatisticsPage;
class SalesRankings;
class Printing;
class SpreadsheetExport;

// The report features of one main window (rankings, statistics, printing, export), built by
// installReports and owned by the window. Each feature adds its object here so that later
// features and the ledgers' menus reach it.
class Reports : public QObject {
public:
    explicit Reports(QObject *parent)
        : QObject(parent)
    {
    }

    SalesRankings *salesRankings = nullptr;
    MonthlyStatisticsPage *statistics = nullptr;
    // The print entries of every printable list call its printListView.
    Printing *printing = nullptr;
    // The export buttons of the detail lists and the per-party exports of the directory menus.
    SpreadsheetExport *spreadsheetExport = nullptr;
};
