#include "common/store/ini_file.h"

#include "common/engine/table_file.h"
#include "common/text/gbk.h"


#include <mutex>
#include <optional>
#include <vector>

namespace {

std::mutex &iniMutex()
{
    static std::mutex m;
    return m;
}

const QByteArray Crlf = QByteArrayLiteral("\r\n");

// One line of the file as stored: its bytes without the line end, and the line end itself
// ("\r\n", "\n", or nothing on a last line without one). Joining `bytes + ending` over all lines
// gives the file back byte for byte. GBK never uses '\n' inside a character, so splitting the
// bytes is safe whatever else the file holds.
struct Line {
    QByteArray bytes;
    QByteArray ending;
    QString text; // the bytes as GBK, for matching only; a byte that is not GBK reads as U+FFFD
};

std::vector<Line> splitLines(const QByteArray &data)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype newline = data.indexOf('\n', start);
        Line line;
        if (newline < 0) {
            line.bytes = data.sliced(start);
            start = data.size();
        } else {
            qsizetype end = newline;
            if (end > start && data[end - 1] == '\r')
                --end;
            line.bytes = data.sliced(start, end - start);
            line.ending = data.sliced(end, newline + 1 - end);
            start = newline + 1;
        }
        line.text = gbk::decode(line.bytes);
        lines.push_back(std::move(line));
    }
    return lines;
}

// What reading the file gave: its bytes, or why there are none to use.
struct FileBytes {
    IniFile::Condition condition = IniFile::Condition::Usable;
    QByteArray bytes; // empty for a missing file
};

// The whole file, read no further than one byte past MaxBytes whatever size the file claims.
// A missing file is an empty one; one that exists but cannot be read, is oversized or is no
// regular file must be neither used nor replaced.
FileBytes readFile(const QString &path)
{
    const RegularFile file = openRegularFile(path, IniFile::MaxBytes);
    switch (file.refusal) {
    case RegularFileRefusal::None:
        break;
    case RegularFileRefusal::Missing:
        return {IniFile::Condition::Missing, {}};
    case RegularFileRefusal::NotRegular:
        return {IniFile::Condition::NotAFile, {}};
    case RegularFileRefusal::TooLarge:
        return {IniFile::Condition::Oversized, {}};
    case RegularFileRefusal::Unreadable:
        return {IniFile::Condition::Unreadable, {}};
    }
    QByteArray bytes(IniFile::MaxBytes + 1, Qt::Uninitialized);
    const qint64 got = file.file.readAt(bytes.data(), quint64(bytes.size()), 0);
    if (got < 0)
        return {IniFile::Condition::Unreadable, {}};
    if (got > IniFile::MaxBytes)
        return {IniFile::Condition::Oversized, {}};
    bytes.truncate(qsizetype(got));
    return {IniFile::Condition::Usable, std::move(bytes)};
}

bool isReadable(IniFile::Condition condition)
{
    return condition == IniFile::Condition::Usable || condition == IniFile::Condition::Missing;
}

// The section name of a "[name]" line, or nothing for other lines.
std::optional<QStringView> sectionOf(QStringView line)
{
    const QStringView t = line.trimmed();
    if (t.size() >= 2 && t.front() == u'[' && t.back() == u']')
        return t.sliced(1, t.size() - 2).trimmed();
    return std::nullopt;
}

// The key of a "key=value" line, or nothing for other lines.
std::optional<QStringView> keyOf(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0 || line.trimmed().startsWith(u';'))
        return std::nullopt;
    return line.first(eq).trimmed();
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Writes `data` through a temporary file and a rename, owner-only for a new file (an existing
// one keeps its owner bits and loses any others').
bool replaceFile(const QString &path, const QByteArray &data)
{
    mode_t permissions = 0600;
    int error = 0;
    if (const TableFile existing = TableFile::openExisting(path, false, error); existing.isOpen())
        permissions = existing.permissions() & 0600;
    ReplacementFile replacement = ReplacementFile::create(path, permissions);
    if (!replacement.isOpen() || !replacement.file().writeAt(data.constData(), quint64(data.size()), 0))
        return false;
    return replacement.commit().isOpen();
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

QString IniFile::value(QStringView section, QStringView key, const QString &defaultValue) const
{
    std::lock_guard lock(iniMutex());
    const FileBytes file = readFile(m_path);
    if (!isReadable(file.condition))
        return defaultValue;
    bool inSection = false;
    for (const Line &line : splitLines(file.bytes)) {
        if (const auto s = sectionOf(line.text)) {
            inSection = sameName(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto k = keyOf(line.text); k && sameName(*k, key))
            return line.text.sliced(line.text.indexOf(u'=') + 1).trimmed();
    }
    return defaultValue;
}

bool IniFile::setValue(QStringView section, QStringView key, const QString &value)
{
    const std::optional<QByteArray> entry = gbk::encode(key.toString() + u'=' + value);
    const std::optional<QByteArray> sectionLine = gbk::encode(u'[' + section.toString() + u']');
    if (!entry || !sectionLine)
        return false;

    std::lock_guard lock(iniMutex());
    const FileBytes file = readFile(m_path);
    if (!isReadable(file.condition))
        return false;
    const QByteArray &data = file.bytes;
    std::vector<Line> lines = splitLines(data);

    qsizetype sectionAt = -1;
    qsizetype sectionEnd = qsizetype(lines.size());
    qsizetype keyAt = -1;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const Line &line = lines[std::size_t(i)];
        if (const auto s = sectionOf(line.text)) {
            if (sectionAt >= 0) {
                sectionEnd = i;
                break;
            }
            if (sameName(*s, section))
                sectionAt = i;
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (const auto k = keyOf(line.text); k && sameName(*k, key)) {
            keyAt = i;
            break;
        }
    }

    // Only the key's own line changes, or one or two lines are added; every other byte stays.
    const auto endedLine = [](const QByteArray &bytes) { return Line{bytes, Crlf, {}}; };
    if (keyAt >= 0) {
        lines[std::size_t(keyAt)].bytes = *entry;
    } else if (sectionAt >= 0) {
        qsizetype at = sectionEnd;
        while (at > sectionAt + 1 && lines[std::size_t(at - 1)].text.trimmed().isEmpty())
            --at;
        if (lines[std::size_t(at - 1)].ending.isEmpty())
            lines[std::size_t(at - 1)].ending = Crlf;
        lines.insert(lines.begin() + at, endedLine(*entry));
    } else {
        if (!lines.empty() && lines.back().ending.isEmpty())
            lines.back().ending = Crlf;
        lines.push_back(endedLine(*sectionLine));
        lines.push_back(endedLine(*entry));
    }

    QByteArray out;
    out.reserve(data.size() + entry->size() + sectionLine->size() + 4);
    for (const Line &line : lines)
        out += line.bytes + line.ending;
    return replaceFile(m_path, out);
}

IniFile::Contents IniFile::contents() const
{
    std::lock_guard lock(iniMutex());
    FileBytes file = readFile(m_path);
    return {file.condition, std::move(file.bytes)};
}

IniFile::Condition IniFile::condition() const
{
    return contents().condition;
}
