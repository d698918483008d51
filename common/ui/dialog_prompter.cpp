#include "common/ui/dialog_prompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

std::optional<QString> chosenPath(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

QWidget *DialogPrompter::owner()
{
    return QApplication::activeWindow();
}

void DialogPrompter::message(const QString &title, const QString &text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, owner());
    box.exec();
}

bool DialogPrompter::question(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel, owner());
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> DialogPrompter::input(const QString &title, const QString &prompt,
                                             const QString &initialText, InputEcho echo)
{
    QInputDialog dialog(owner());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(echo == InputEcho::Masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(initialText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QString typed = dialog.textValue();
    // The dialog is destroyed on return; its edit must not keep a password beyond this call.
    dialog.setTextValue(QString());
    return typed;
}

std::optional<QString> DialogPrompter::openFileName(const QString &title, const QString &startFolder,
                                                    const QString &filter)
{
    return chosenPath(QFileDialog::getOpenFileName(owner(), title, startFolder, filter));
}

std::optional<QString> DialogPrompter::saveFileName(const QString &title, const QString &startFolder,
                                                    const QString &filter)
{
    return chosenPath(QFileDialog::getSaveFileName(owner(), title, startFolder, filter));
}

std::optional<QString> DialogPrompter::folder(const QString &title, const QString &startFolder)
{
    return chosenPath(QFileDialog::getExistingDirectory(owner(), title, startFolder));
}

std::optional<QColor> DialogPrompter::colour(const QString &title, const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, owner(), title);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<QFont> DialogPrompter::font(const QString &title, const QFont &initial)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, owner(), title);
    if (!ok)
        return std::nullopt;
    return chosen;
}
