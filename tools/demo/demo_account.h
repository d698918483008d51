#pragma once

#include "common/engine/record_table.h"

#include <QString>

// Writes a complete demo account: the six tables (protected with the password), 程序配置.ini
// with a new account's values, suppliers and customers with their offers, and purchase and sales
// records spread over several years. Used by the demo tool, the benchmarks and the screenshots.
struct DemoAccountOptions {
    QString dataRoot;      // the folder that holds the account folders
    QString accountName;
    QString password;
    int salesRecords = 20000;
    int purchaseRecords = 2000;
    quint32 seed = 1;
    // Adds a customer and a supplier with long names and one sale and one purchase of them with
    // 15-digit quantities and amounts, so that the totals, the statistics and the rankings show
    // figures as long as a factory's books can reach (for the screenshots and the layout test).
    bool largeFigures = false;
    KdfCost kdfCost = KdfCost::standard();
};

// Returns an empty text on success, else a description of what failed. An existing account
// folder is refused rather than overwritten.
QString writeDemoAccount(const DemoAccountOptions &options);
