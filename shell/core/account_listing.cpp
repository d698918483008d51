/*
 * Lists the data root's sub-folders that can be logged in to and directly hold the sales-detail
 * table file, in the listing's name order.
 */
#include "shell/core/account_listing.h"

#include "common/store/table_catalog.h"
#include "shell/core/account_names.h"

#include <QDir>
#include <QFileInfo>

QStringList listAccountNames(const QString &dataRoot)
{
    const QString salesFile = tableFileName(TableId::SalesDetail);
    QStringList names;
    const QDir root(dataRoot);
    // QDir::Hidden keeps hidden account folders in the list.
    const auto folders = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &folder : folders) {
        const QString name = folder.fileName();
        if (!canLogInTo(name) || names.contains(name))
            continue;
        if (QFileInfo(QDir(folder.filePath()).filePath(salesFile)).isFile())
            names << name;
    }
    return names;
}
