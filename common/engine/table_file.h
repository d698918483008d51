#pragma once

#include <QString>

#include <sys/types.h>

// An open file descriptor of a table file, closed on destruction. Reads and writes go straight to
// the operating system at explicit offsets (no user-space buffering), looping over short counts,
// and retry on EINTR. Not thread-safe by itself: the table's mutex serialises its use.
class TableFile {
public:
    TableFile() = default;
    ~TableFile();
    TableFile(TableFile &&other) noexcept;
    TableFile &operator=(TableFile &&other) noexcept;
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    // Opens an existing file; on failure isOpen() is false and `error` holds errno. Never waits:
    // a FIFO or a device in the file's place opens at once (or not at all) instead of blocking
    // until another program writes to it; isRegularFile() tells the caller what it got.
    static TableFile openExisting(const QString &path, bool writable, int &error);
    // Opens a file for reading and writing, creating it with `permissions` when missing.
    static TableFile openOrCreate(const QString &path, mode_t permissions, int &error);

    // Creates a file that must not exist yet (never follows a link left in its place).
    static TableFile createNew(const QString &path, mode_t permissions, int &error);

    bool isOpen() const { return m_fd >= 0; }

    // Reads up to `size` bytes at `offset`; returns the count read (less at end of file), or -1.
    qint64 readAt(void *buffer, quint64 size, quint64 offset) const;
    // Writes all `size` bytes at `offset`; false when the system refused part of them.
    bool writeAt(const void *buffer, quint64 size, quint64 offset) const;

    // -1 when fstat fails.
    qint64 size() const;
    bool isRegularFile() const;
    // The permission bits of the file (0600 when they cannot be read).
    mode_t permissions() const;
    bool truncate(quint64 size) const;
    bool sync() const;

    // Hands the descriptor over to a new owner (a library that takes its files by descriptor);
    // the TableFile is closed afterwards.
    int releaseDescriptor();

private:
    explicit TableFile(int fd) : m_fd(fd) {}
    void close();

    int m_fd = -1;

    friend class ReplacementFile;
};

// Why openRegularFile() opened nothing.
enum class RegularFileRefusal {
    None,
    Missing,    // no such file (a link to nothing included)
    NotRegular, // a folder, FIFO, socket or device
    TooLarge,   // more bytes than the caller's bound
    Unreadable, // the system refused the open
};

struct RegularFile {
    TableFile file; // open for reading when refusal is None
    qint64 size = 0;
    RegularFileRefusal refusal = RegularFileRefusal::None;
};

// Opens an outside file (one any program or user may have put there) for reading only if it is
// a regular file: a FIFO or device in its place would block the open or the reads until some
// other program wrote to it. A link is followed. `maxBytes` >= 0 refuses a larger file.
RegularFile openRegularFile(const QString &path, qint64 maxBytes = -1);

// A new file beside a table, named "<table path>.tmp-<16 hex digits>", that is written whole and
// then put in the table's place: fsync, rename over the table, fsync of the folder. Also used for
// other files that must never be seen half written (the settings file). Until commit()
// succeeds the table file is untouched; a replacement that is never committed is removed by the
// destructor (a crash leaves it behind, and removeLeftoverReplacements() deletes it later).
class ReplacementFile {
public:
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;
    ~ReplacementFile();

    // isOpen() is false when the file could not be created.
    static ReplacementFile create(const QString &tablePath, mode_t permissions);
    ReplacementFile(ReplacementFile &&other) noexcept;

    bool isOpen() const { return m_file.isOpen(); }
    const TableFile &file() const { return m_file; }

    // On success the returned file is the table file now at the table's path (open for reading
    // and writing); on failure the table file is as it was and the temporary file is gone.
    TableFile commit();

private:
    ReplacementFile() = default;
    void discard();

    QString m_tablePath;
    QString m_tempPath;
    TableFile m_file;
};

// Syncs the folder that holds `path`, so that a rename or a new file in it survives a power cut.
bool syncFolderOf(const QString &path);

// Deletes temporary files that a crash during a rewrite left beside the table at `tablePath`.
// Only for a table opened for writing: the engine assumes one writer per table.
void removeLeftoverReplacements(const QString &tablePath);
