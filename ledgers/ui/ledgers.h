#pragma once

#include "ledgers/ui/list_filter_panels.h"

#include <QObject>

class DetailLists;
class Directories;
class DirectoryEntries;
class LunarTools;
class OrderEntry;

// The ledger features of one main window, built by installLedgers and owned by the window.
// Features installed later reach the earlier ones through it; each adds its object here.
class Ledgers : public QObject {
public:
    explicit Ledgers(QObject *parent)
        : QObject(parent)
    {
    }

    DetailLists *detailLists = nullptr;
    Directories *directories = nullptr;
    OrderEntry *orderEntry = nullptr;
    DirectoryEntries *directoryEntries = nullptr;
    // The hidden lunar-calendar tools on the sales page's buttons.
    LunarTools *lunarTools = nullptr;
    // The advanced filters and the date filter; the pop-up menus' 高级筛选 and 筛选指定日期 open them.
    ListFilters listFilters;
};
