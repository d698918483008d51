/*
 * Implements the scripted test prompter: each prompt is first appended to the call log and shown
 * to onPrompt, then, unless it is a message, answered from the front of a FIFO of Answers that the
 * test queued with the answer and cancel methods. take is the one place the queue is read: a
 * missing answer or one of another kind adds a text to problems() and gives a cancelled result,
 * and the head is removed only when its kind matches. transcript and messageTexts read the log
 * back for assertions.
 */
#include "common/ui/testing/scripted_prompter.h"

QString promptKindName(PromptKind kind)
{
    switch (kind) {
    case PromptKind::Message: return QStringLiteral("message");
    case PromptKind::Question: return QStringLiteral("question");
    case PromptKind::Input: return QStringLiteral("input");
    case PromptKind::OpenFile: return QStringLiteral("open file");
    case PromptKind::SaveFile: return QStringLiteral("save file");
    case PromptKind::Folder: return QStringLiteral("folder");
    case PromptKind::Colour: return QStringLiteral("colour");
    case PromptKind::Font: return QStringLiteral("font");
    }
    // Reached only for a value outside the enum's named kinds.
    return QString();
}

void ScriptedPrompter::answerQuestion(bool ok)
{
    // Fields in Answer order: kind, ok, text, colour, font.
    m_answers.push_back({PromptKind::Question, ok, {}, {}, {}});
}

void ScriptedPrompter::answerInput(const QString &text)
{
    m_answers.push_back({PromptKind::Input, true, text, {}, {}});
}

void ScriptedPrompter::cancelInput()
{
    m_answers.push_back({PromptKind::Input, false, {}, {}, {}});
}

void ScriptedPrompter::answerOpenFile(std::optional<QString> path)
{
    // An empty optional queues a cancel: ok follows has_value, and the choice methods return the
    // stored optional itself.
    m_answers.push_back({PromptKind::OpenFile, path.has_value(), std::move(path), {}, {}});
}

void ScriptedPrompter::answerSaveFile(std::optional<QString> path)
{
    m_answers.push_back({PromptKind::SaveFile, path.has_value(), std::move(path), {}, {}});
}

void ScriptedPrompter::answerFolder(std::optional<QString> path)
{
    m_answers.push_back({PromptKind::Folder, path.has_value(), std::move(path), {}, {}});
}

void ScriptedPrompter::answerColour(std::optional<QColor> colour)
{
    m_answers.push_back({PromptKind::Colour, colour.has_value(), {}, std::move(colour), {}});
}

void ScriptedPrompter::answerFont(std::optional<QFont> font)
{
    m_answers.push_back({PromptKind::Font, font.has_value(), {}, {}, std::move(font)});
}

QStringList ScriptedPrompter::transcript() const
{
    QStringList lines;
    // File, folder, colour and font calls have empty text, so a title "Export" gives the line
    // "Export|".
    for (const PromptCall &call : m_calls)
        lines << call.title + u'|' + call.text;
    return lines;
}

QStringList ScriptedPrompter::messageTexts() const
{
    QStringList texts;
    for (const PromptCall &call : m_calls) {
        if (call.kind == PromptKind::Message)
            texts << call.text;
    }
    return texts;
}

void ScriptedPrompter::record(PromptCall call)
{
    // The call is logged before onPrompt runs, so the hook already finds it in calls().
    m_calls.push_back(call);
    if (onPrompt)
        onPrompt(call);
}

std::optional<ScriptedPrompter::Answer> ScriptedPrompter::take(PromptKind kind)
{
    if (m_answers.empty()) {
        // m_calls.back() is the prompt being answered, since every caller records before it takes.
        m_problems << QStringLiteral("no answer queued for %1 \"%2\"").arg(promptKindName(kind), m_calls.back().text);
        return std::nullopt;
    }
    if (m_answers.front().kind != kind) {
        m_problems << QStringLiteral("%1 \"%2\" met a queued %3 answer")
                          .arg(promptKindName(kind), m_calls.back().text, promptKindName(m_answers.front().kind));
        // The mismatched answer stays at the head, so it can still answer a later prompt of its
        // own kind and is counted by unusedAnswers.
        return std::nullopt;
    }
    Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void ScriptedPrompter::message(const QString &title, const QString &text, MessageIcon icon)
{
    // Messages take no answer, so none is consumed and no problem is noted.
    record({PromptKind::Message, title, text, icon, InputEcho::Plain, {}});
}

bool ScriptedPrompter::question(const QString &title, const QString &text)
{
    record({PromptKind::Question, title, text, MessageIcon::None, InputEcho::Plain, {}});
    const auto answer = take(PromptKind::Question);
    // No usable answer reads as Cancel, that is false.
    return answer && answer->ok;
}

std::optional<QString> ScriptedPrompter::input(const QString &title, const QString &prompt,
                                               const QString &initialText, InputEcho echo)
{
    record({PromptKind::Input, title, prompt, MessageIcon::None, echo, initialText});
    const auto answer = take(PromptKind::Input);
    // A missing answer and a queued cancel both return nothing; an ok answer's text may still be
    // empty.
    if (!answer || !answer->ok)
        return std::nullopt;
    return answer->text;
}

std::optional<QString> ScriptedPrompter::openFileName(const QString &title, const QString &, const QString &)
{
    record({PromptKind::OpenFile, title, {}, MessageIcon::None, InputEcho::Plain, {}});
    const auto answer = take(PromptKind::OpenFile);
    // ok is not consulted here: the stored optional path, empty for a cancel, is returned as it
    // is.
    return answer ? answer->text : std::nullopt;
}

std::optional<QString> ScriptedPrompter::saveFileName(const QString &title, const QString &, const QString &)
{
    record({PromptKind::SaveFile, title, {}, MessageIcon::None, InputEcho::Plain, {}});
    const auto answer = take(PromptKind::SaveFile);
    return answer ? answer->text : std::nullopt;
}

std::optional<QString> ScriptedPrompter::folder(const QString &title, const QString &)
{
    record({PromptKind::Folder, title, {}, MessageIcon::None, InputEcho::Plain, {}});
    const auto answer = take(PromptKind::Folder);
    return answer ? answer->text : std::nullopt;
}

std::optional<QColor> ScriptedPrompter::colour(const QString &title, const QColor &)
{
    record({PromptKind::Colour, title, {}, MessageIcon::None, InputEcho::Plain, {}});
    const auto answer = take(PromptKind::Colour);
    return answer ? answer->colour : std::nullopt;
}

std::optional<QFont> ScriptedPrompter::font(const QString &title, const QFont &)
{
    record({PromptKind::Font, title, {}, MessageIcon::None, InputEcho::Plain, {}});
    const auto answer = take(PromptKind::Font);
    return answer ? answer->font : std::nullopt;
}
