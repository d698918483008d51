#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The text after the last "." of a file name; empty when the name is empty or has no ".".
QString fileExtension(QStringView fileName);

// Whether paths dropped on the restore group box name one backup archive: exactly one path
// whose extension is "zip" (exactly, in small letters).
enum class DroppedBackupCheck { Accepted, NotOneFile, NotAnArchive };

DroppedBackupCheck checkDroppedBackup(const QStringList &paths);
