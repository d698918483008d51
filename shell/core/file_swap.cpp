#include "shell/core/file_swap.h"

#include "common/engine/table_file.h"
#include "common/store/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cstdio>

namespace {

const QString JournalName = Paths::swapJournalName();
// A journal lists a handful of plain names; anything larger is no journal of a swap.
constexpr qint64 MaxJournalBytes = 64 * 1024;
const QString OldSuffix = QStringLiteral(".swap-old");
const QString NewSuffix = QStringLiteral(".swap-new");

void removeWithSuffix(const QString &folder, const QString &suffix)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("*") + suffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        QFile::remove(folder + name);
}

// A journal that QSaveFile was still writing: the journal's name, ".", six letters or digits
// (only where the file system cannot make an unnamed temporary file).
bool isJournalTemporary(const QString &name)
{
    const QString prefix = JournalName + u'.';
    if (!name.startsWith(prefix) || name.size() != prefix.size() + 6)
        return false;
    for (const QChar c : QStringView(name).mid(prefix.size())) {
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// What the preparation of a swap leaves when it is cut short: new files under the ending
// NewSuffix, the engine's temporary files behind them ("<name>.swap-new.tmp-<hex>", a table created
// or rewritten there) and a journal half written. None of them is ever needed to undo a swap.
void removeSwapTemporaries(const QString &folder)
{
    removeWithSuffix(folder, NewSuffix);
    const QString tempMarker = NewSuffix + QStringLiteral(".tmp-");
    QSet<QString> newFiles; // the new files whose temporaries are left
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (isJournalTemporary(name))
            QFile::remove(folder + name);
        else if (const qsizetype at = name.indexOf(tempMarker); at > 0)
            newFiles.insert(name.left(at + NewSuffix.size()));
    }
    for (const QString &name : std::as_const(newFiles))
        removeLeftoverReplacements(folder + name);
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
    const RegularFile journal = openRegularFile(path, MaxJournalBytes);
    QByteArray text(qsizetype(journal.size), '\0');
    ok = journal.refusal == RegularFileRefusal::None
        && journal.file.readAt(text.data(), quint64(text.size()), 0) == journal.size;
    if (!ok)
        return lines;
    for (const QByteArray &raw : text.split('\n')) {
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
    // An unsettled swap's journal is the only record of where its old files are: never overwrite
    // it (recoverFileSwap() settles it first).
    if (exists(folder + JournalName))
        return SwapResult::RolledBack;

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
        bool allBack = true;
        for (std::size_t i = entries.size(); i-- > 0;) {
            const QString place = folder + entries[i].name;
            if (putNew[i] && !renameOver(place, entries[i].newPath) && !lines[i].hadOld)
                allBack = allBack && QFile::remove(place);
            if (setAside[i])
                allBack = renameOver(place + OldSuffix, place) && allBack;
        }
        syncFolderOf(folder + JournalName);
        // An old file still set aside is found again only through the journal: without it, the
        // next recovery would take the file for a finished swap's leftover and delete it.
        if (!allBack)
            return SwapResult::Unsettled;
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

SwapRecovery recoverFileSwap(const QString &folderPath)
{
    const QString folder = withSlash(folderPath);
    const QString journalPath = folder + JournalName;
    if (exists(journalPath)) {
        bool read = false;
        const std::vector<JournalLine> lines = readJournal(journalPath, read);
        if (!read)
            return {false, QString()};
        SwapRecovery recovery;
        for (const JournalLine &line : lines) {
            const QString place = folder + line.name;
            bool back = true;
            if (line.hadOld) {
                // Without an old file set aside, the swap never reached this name.
                back = !exists(place + OldSuffix) || renameOver(place + OldSuffix, place);
            } else if (exists(place)) {
                // A name the folder did not have before the swap: its new file goes.
                back = QFile::remove(place);
            }
            // The others are still put back: the fewer files a stuck swap leaves mixed, the better.
            if (!back && recovery.settled)
                recovery = {false, line.name};
        }
        // Until every old file is back and the journal is gone, the files set aside are still
        // needed: nothing else is removed.
        if (!recovery.settled)
            return recovery;
        syncFolderOf(journalPath);
        if (!QFile::remove(journalPath))
            return {false, QString()};
        syncFolderOf(journalPath);
    }
    // No swap is pending now: old files left here belong to finished swaps.
    removeWithSuffix(folder, OldSuffix);
    removeSwapTemporaries(folder);
    return {};
}
