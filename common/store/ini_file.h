#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// A Windows-style INI file in GBK: "[section]" lines and "key=value" lines. Section and key
// names match without regard to ASCII case; a missing file or key reads as the default.
// Each call reads the file afresh. A write changes the bytes of the key's own line only (or adds
// the line, and its section when missing) and keeps every other byte as it was, so a line that
// an editor saved in another encoding neither breaks the write nor gets mangled by it. The file
// is replaced through a temporary file and a rename, so a crash never leaves half a file, and is
// created readable by the owner only. Calls are serialised process-wide, so writes from the UI
// thread and a loader thread cannot lose each other's keys.
//
// A file larger than MaxBytes is no settings file of this program (it writes a handful of
// keys): it is never read whole. Nor is anything but a regular file (a FIFO or device would
// hold up the reader until another program wrote to it). Every key then reads as its default and
// every write is refused, leaving the file as it is; condition() tells the caller, who says so.
class IniFile {
public:
    static constexpr qint64 MaxBytes = 512 * 1024;

    enum class Condition {
        Usable,
        Missing,    // reads as empty; the first write creates it
        Unreadable, // the system refused to read it
        Oversized,  // more than MaxBytes
        NotAFile,   // a folder, FIFO, socket or device
    };

    // The file's bytes as the reader takes them; empty unless the condition is Usable.
    struct Contents {
        Condition condition = Condition::Missing;
        QByteArray bytes;
    };

    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    QString value(QStringView section, QStringView key, const QString &defaultValue = {}) const;

    // False when the file cannot be read or written, is oversized or no regular file, or a text
    // has no GBK form; the file is then unchanged.
    bool setValue(QStringView section, QStringView key, const QString &value);

    Condition condition() const;
    Contents contents() const;

private:
    QString m_path;
};
