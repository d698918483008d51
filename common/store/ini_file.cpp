#include "common/store/ini_file.h"

#include "common/text/gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <mutex>

namespace {

std::mutex &iniMutex()
{
    static std::mutex m;
    return m;
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = gbk::decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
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

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

QString IniFile::value(QStringView section, QStringView key, const QString &defaultValue) const
{
    std::lock_guard lock(iniMutex());
    bool inSection = false;
    for (const QString &line : readLines(m_path)) {
        if (const auto s = sectionOf(line)) {
            inSection = sameName(*s, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto k = keyOf(line); k && sameName(*k, key))
            return line.sliced(line.indexOf(u'=') + 1).trimmed();
    }
    return defaultValue;
}

bool IniFile::setValue(QStringView section, QStringView key, const QString &value)
{
    std::lock_guard lock(iniMutex());
    QStringList lines = readLines(m_path);
    const QString entry = key.toString() + u'=' + value;

    qsizetype sectionLine = -1;
    qsizetype sectionEnd = lines.size();
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size() && !replaced; ++i) {
        if (const auto s = sectionOf(lines[i])) {
            if (sectionLine >= 0) {
                sectionEnd = i;
                break;
            }
            if (sameName(*s, section))
                sectionLine = i;
            continue;
        }
        if (sectionLine < 0)
            continue;
        if (const auto k = keyOf(lines[i]); k && sameName(*k, key)) {
            lines[i] = entry;
            replaced = true;
        }
    }
    if (!replaced) {
        if (sectionLine < 0) {
            lines << u'[' + section.toString() + u']' << entry;
        } else {
            // Insert after the section's last non-blank line.
            qsizetype at = sectionEnd;
            while (at > sectionLine + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    }

    const auto bytes = gbk::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    if (!bytes)
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(*bytes) != bytes->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
