#pragma once

#include "common/ui/prompter.h"

class QWidget;

// The Prompter of the running program: Qt's standard dialogs, modal to the active window, with
// Chinese buttons ("确定", "取消", ...) whether or not Qt's translation is installed. After each
// dialog the control that had the keyboard gets it back.
class DialogPrompter : public Prompter {
public:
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
    static QWidget *owner();
};
