#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

enum class MessageIcon { None, Information, Warning, Critical };

// How an input box shows what is typed: as typed, or one "*" per character (passwords).
enum class InputEcho { Plain, Masked };

// Every message box, question, input box and file, folder, colour or font dialog of the ledger
// goes through this interface, so that tests can answer them and check their exact texts.
// All calls block until the user answers and are made on the UI thread.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A message box with one OK button.
    virtual void message(const QString &title, const QString &text, MessageIcon icon = MessageIcon::None) = 0;

    // An OK/Cancel question; true when the user chose OK.
    virtual bool question(const QString &title, const QString &text) = 0;

    // An input box with `prompt` above the edit; nothing when cancelled.
    virtual std::optional<QString> input(const QString &title, const QString &prompt,
                                         const QString &initialText = {},
                                         InputEcho echo = InputEcho::Plain) = 0;

    std::optional<QString> maskedInput(const QString &title, const QString &prompt)
    {
        return input(title, prompt, QString(), InputEcho::Masked);
    }

    // File and folder choices give an absolute path, or nothing when cancelled. `filter` uses
    // the usual "描述 (*.zip)" form.
    virtual std::optional<QString> openFileName(const QString &title, const QString &startFolder,
                                                const QString &filter) = 0;
    virtual std::optional<QString> saveFileName(const QString &title, const QString &startFolder,
                                                const QString &filter) = 0;
    virtual std::optional<QString> folder(const QString &title, const QString &startFolder) = 0;

    virtual std::optional<QColor> colour(const QString &title, const QColor &initial) = 0;
    virtual std::optional<QFont> font(const QString &title, const QFont &initial) = 0;
};
