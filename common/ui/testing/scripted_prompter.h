#pragma once

#include "common/ui/prompter.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

enum class PromptKind { Message, Question, Input, OpenFile, SaveFile, Folder, Colour, Font };

// One prompt as the code under test made it. `text` is the message, question or input prompt;
// for file, folder, colour and font choices it is empty.
struct PromptCall {
    PromptKind kind = PromptKind::Message;
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::None;
    InputEcho echo = InputEcho::Plain;
    QString initialText;
};

// The test double of Prompter: records every call and answers from a queue that the test fills
// beforehand. Messages need no answer. A question, input or choice with no answer queued, or
// with an answer of another kind at the head of the queue, is answered "Cancel" and noted in
// problems(), so a test can assert that the dialogue went exactly as scripted.
class ScriptedPrompter : public Prompter {
public:
    void answerQuestion(bool ok);
    void answerInput(const QString &text);
    void cancelInput();
    void answerOpenFile(std::optional<QString> path);
    void answerSaveFile(std::optional<QString> path);
    void answerFolder(std::optional<QString> path);
    void answerColour(std::optional<QColor> colour);
    void answerFont(std::optional<QFont> font);

    // Runs during each prompt, after it is recorded and before it is answered, like code that
    // runs while a modal box is open.
    std::function<void(const PromptCall &)> onPrompt;

    const std::vector<PromptCall> &calls() const { return m_calls; }
    // "title|text" of every call, in order: handy for QCOMPARE against a list.
    QStringList transcript() const;
    // Texts of the message boxes only.
    QStringList messageTexts() const;
    void clearCalls() { m_calls.clear(); }

    int unusedAnswers() const { return int(m_answers.size()); }
    const QStringList &problems() const { return m_problems; }

    void message(const QString &title, const QString &text, MessageIcon icon = MessageIcon::None) override;
    bool question(const QString &title, const QString &text) override;
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &initialText = {},
                                 InputEcho echo = InputEcho::Plain) override;
    std::optional<QString> openFileName(const QString &title, const QString &startFolder,
                                        const QString &filter) override;
    std::optional<QString> saveFileName(const QString &title, const QString &startFolder,
                                        const QString &filter) override;
    std::optional<QString> folder(const QString &title, const QString &startFolder) override;
    std::optional<QColor> colour(const QString &title, const QColor &initial) override;
    std::optional<QFont> font(const QString &title, const QFont &initial) override;

private:
    struct Answer {
        PromptKind kind;
        bool ok = false;
        std::optional<QString> text;
        std::optional<QColor> colour;
        std::optional<QFont> font;
    };

    void record(PromptCall call);
    // The queued answer for `kind`, or nothing (with a problem noted).
    std::optional<Answer> take(PromptKind kind);

    std::vector<PromptCall> m_calls;
    std::deque<Answer> m_answers;
    QStringList m_problems;
};

QString promptKindName(PromptKind kind);
