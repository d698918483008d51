#pragma once

#include "tools/demo/demo_account.h"

#include <QDir>
#include <QString>

// Writes a demo account "销售" below `root` (password "pw", the cheapest key derivation) with
// `salesRecords` sales records and a few purchases; the path of its sales detail table, or an
// empty text when it could not be written.
inline QString writeDemoSalesTable(const QString &root, int salesRecords)
{
    DemoAccountOptions options;
    options.dataRoot = root;
    options.accountName = QStringLiteral("销售");
    options.password = QStringLiteral("pw");
    options.salesRecords = salesRecords;
    options.purchaseRecords = 10;
    options.kdfCost = KdfCost::minimal();
    if (!writeDemoAccount(options).isEmpty())
        return {};
    return QDir(root).filePath(options.accountName) + QStringLiteral("/销售详细.edb");
}
