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
    KdfCost kdfCost = KdfCost::standard();
};

// Returns an empty text on success, else a description of what failed. An existing account
// folder is refused rather than overwritten.
QString writeDemoAccount(const DemoAccountOptions &options);
