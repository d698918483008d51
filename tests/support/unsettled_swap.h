#pragma once

#include "common/store/paths.h"

#include <QDir>
#include <QFile>

// Leaves the account folder `folder` (ending in "/") as a swap that a crash cut short and that
// cannot be settled: the old file of `fileName` set aside under ".swap-old", the journal naming
// it, and in its place a folder that the old file cannot be renamed over, as a file that another
// program holds refuses the rename. Once that folder is removed (removeSwapObstacle), the next
// recovery puts the old file back.
inline bool leaveUnsettledSwap(const QString &folder, const QString &fileName)
{
    const QString place = folder + fileName;
    QFile journal(folder + Paths::swapJournalName());
    return QFile::rename(place, place + QStringLiteral(".swap-old")) && QDir().mkpath(place + QStringLiteral("/held"))
        && journal.open(QIODevice::WriteOnly) && journal.write("1\t" + fileName.toUtf8() + '\n') > 0;
}

inline bool removeSwapObstacle(const QString &folder, const QString &fileName)
{
    return QDir(folder + fileName).removeRecursively();
}
