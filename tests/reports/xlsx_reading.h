#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

// The bytes of one member of a zip archive (an .xlsx workbook), or an empty array.
inline QByteArray zipMember(const QString &archivePath, const char *member)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(archive, member, 0, &stat) == 0) {
        if (zip_file_t *file = zip_fopen(archive, member, 0)) {
            bytes.resize(qsizetype(stat.size));
            if (zip_fread(file, bytes.data(), stat.size) != zip_int64_t(stat.size))
                bytes.clear();
            zip_fclose(file);
        }
    }
    zip_discard(archive);
    return bytes;
}
