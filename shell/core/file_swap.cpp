#include "shell/core/file_swap.h"

#include "common/engine/table_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

const QString JournalName = QStringLiteral(".zelquor-swap-journal");
const QString OldSuffix = QStringLiteral(".swap-old");
const QString NewSuffix = QStringLiteral(".swap-new");

void removeWithSuffix(const QString &folder, const QString &suffix)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("*") + suffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        QFile::remove(folder + name);
}

bool renameOver(const QString &from, const QString &to)
{
    // Unlike QFile::rename, this replaces `to` in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool exists(const QString &path)
{
    // A dangling link is a name too.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

struct JournalLine {
    bool hadOld = false;
    QString name;
};

bool writeJournal(const QString &folder, const std::vector<JournalLine> &lines)
{
    QSaveFile journal(folder + JournalName);
    if (!journal.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    for (const JournalLine &line : lines)
        text += (line.hadOld ? "1\t" : "0\t") + line.name.toUtf8() + '\n';
    journal.write(text);
    return journal.commit() && syncFolderOf(folder + JournalName);
}

std::vector<JournalLine> readJournal(const QString &path, bool &ok)
{
    std::vector<JournalLine> lines;
    QFile journal(path);
    ok = journal.open(QIODevice::ReadOnly);
    if (!ok)
        return lines;
    for (const QByteArray &raw : journal.readAll().split('\n')) {
        if (raw.size() < 3 || raw[1] != '\t')
            continue;
        const QString name = QString::fromUtf8(raw.mid(2));
        // Only plain names of this folder are touched, whatever the file says.
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u".." || name == u".")
            continue;
        lines.push_back({raw[0] == '1', name});
    }
    return lines;
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

QString fileSwapJournalName()
{
    return JournalName;
}

QString fileSwapNewSuffix()
{
    return NewSuffix;
}

SwapResult swapFiles(const QString &folderPath, const std::vector<FileSwapEntry> &entries,
                     const SwapFaultPoint &fault)
{
    const QString folder = withSlash(folderPath);
    const auto at = [&](SwapStep step, int entry) {
        return fault ? fault(step, entry) : FaultAction::Proceed;
    };

    std::vector<JournalLine> lines;
    for (const FileSwapEntry &entry : entries)
        lines.push_back({exists(folder + entry.name), entry.name});

    switch (at(SwapStep::WriteJournal, -1)) {
    case FaultAction::Abandon:
        return SwapResult::Abandoned;
    case FaultAction::Fail:
        return SwapResult::RolledBack;
    case FaultAction::Proceed:
        if (!writeJournal(folder, lines))
            return SwapResult::RolledBack;
        break;
    }

    // How far the swap came, so that a failure undoes exactly that.
    std::vector<bool> setAside(entries.size(), false);
    std::vector<bool> putNew(entries.size(), false);
    const auto rollBack = [&] {
        for (std::size_t i = entries.size(); i-- > 0;) {
            const QString place = folder + entries[i].name;
            if (putNew[i])
                renameOver(place, entries[i].newPath);
            if (setAside[i])
                renameOver(place + OldSuffix, place);
        }
        syncFolderOf(folder + JournalName);
        QFile::remove(folder + JournalName);
        syncFolderOf(folder + JournalName);
        return SwapResult::RolledBack;
    };

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString place = folder + entries[i].name;
        if (lines[i].hadOld) {
            const FaultAction action = at(SwapStep::SetAsideOld, int(i));
            if (action == FaultAction::Abandon)
                return SwapResult::Abandoned;
            if (action == FaultAction::Fail || !renameOver(place, place + OldSuffix))
                return rollBack();
            setAside[i] = true;
        }
        const FaultAction action = at(SwapStep::PutNew, int(i));
        if (action == FaultAction::Abandon)
            return SwapResult::Abandoned;
        if (action == FaultAction::Fail || !renameOver(entries[i].newPath, place))
            return rollBack();
        putNew[i] = true;
    }
    syncFolderOf(folder + JournalName);

    switch (at(SwapStep::RemoveJournal, -1)) {
    case FaultAction::Abandon:
        return SwapResult::Abandoned;
    case FaultAction::Fail:
        return rollBack();
    case FaultAction::Proceed:
        if (!QFile::remove(folder + JournalName))
            return rollBack();
        break;
    }
    syncFolderOf(folder + JournalName);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (setAside[i])
            QFile::remove(folder + entries[i].name + OldSuffix);
    }
    return SwapResult::Done;
}

bool recoverFileSwap(const QString &folderPath)
{
    const QString folder = withSlash(folderPath);
    const QString journalPath = folder + JournalName;
    if (QFileInfo::exists(journalPath)) {
        bool read = false;
        const std::vector<JournalLine> lines = readJournal(journalPath, read);
        if (!read)
            return false;
        bool allBack = true;
        for (const JournalLine &line : lines) {
            const QString place = folder + line.name;
            if (line.hadOld) {
                // Without an old file set aside, the swap never reached this name.
                if (exists(place + OldSuffix) && !renameOver(place + OldSuffix, place))
                    allBack = false;
            } else if (exists(place)) {
                QFile::remove(place);
            }
        }
        if (!allBack)
            return false;
        syncFolderOf(journalPath);
        QFile::remove(journalPath);
        syncFolderOf(journalPath);
    } else {
        // A finished swap may have left its old files behind.
        removeWithSuffix(folder, OldSuffix);
    }
    removeWithSuffix(folder, NewSuffix);
    return true;
}
