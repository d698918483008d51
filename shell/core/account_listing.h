#pragma once

#include <QString>
#include <QStringList>

// The accounts that the login window offers: the names of the sub-folders of `dataRoot` that
// directly hold the file 销售详细.edb, each once, sorted by name. A folder whose 销售详细.edb lies
// only in a deeper folder is not an account; "自动备份" never is, since it cannot be logged in to.
QStringList listAccountNames(const QString &dataRoot);
