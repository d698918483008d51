#include "common/ui/dialog_prompter.h"

#include "common/ui/chinese_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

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

std::optional<QString> chosenPath(const QFileDialog &dialog, int result)
{
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty() || dialog.selectedFiles().front().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

// Runs a modal dialog and afterwards gives the keyboard back to the control that had it, in its
// window, so that keys such as F3 and F4 work again at once without a click.
int execKeepingFocus(QDialog &dialog)
{
    QPointer<QWidget> focused = QApplication::focusWidget();
    const int result = dialog.exec();
    dialog.hide();
    if (focused && focused->isVisible()) {
        QWidget *window = focused->window();
        window->activateWindow();
        focused->setFocus(Qt::OtherFocusReason);
    }
    return result;
}

void setFileDialogTexts(QFileDialog &dialog, const QString &accept)
{
    dialog.setLabelText(QFileDialog::Accept, accept);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
}

} // namespace

QWidget *DialogPrompter::owner()
{
    return QApplication::activeWindow();
}

void DialogPrompter::message(const QString &title, const QString &text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, owner());
    setChineseButtonTexts(&box);
    execKeepingFocus(box);
}

bool DialogPrompter::question(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel, owner());
    box.setDefaultButton(QMessageBox::Ok);
    setChineseButtonTexts(&box);
    return execKeepingFocus(box) == QMessageBox::Ok;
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
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    if (execKeepingFocus(dialog) != QDialog::Accepted)
        return std::nullopt;
    QString typed = dialog.textValue();
    // The dialog is destroyed on return; its edit must not keep a password beyond this call.
    dialog.setTextValue(QString());
    return typed;
}

std::optional<QString> DialogPrompter::openFileName(const QString &title, const QString &startFolder,
                                                    const QString &filter)
{
    QFileDialog dialog(owner(), title, startFolder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    setFileDialogTexts(dialog, QStringLiteral("打开"));
    const int result = execKeepingFocus(dialog);
    return chosenPath(dialog, result);
}

std::optional<QString> DialogPrompter::saveFileName(const QString &title, const QString &startFolder,
                                                    const QString &filter)
{
    QFileDialog dialog(owner(), title, startFolder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    setFileDialogTexts(dialog, QStringLiteral("保存"));
    const int result = execKeepingFocus(dialog);
    return chosenPath(dialog, result);
}

std::optional<QString> DialogPrompter::folder(const QString &title, const QString &startFolder)
{
    QFileDialog dialog(owner(), title, startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    setFileDialogTexts(dialog, QStringLiteral("选择"));
    const int result = execKeepingFocus(dialog);
    return chosenPath(dialog, result);
}

std::optional<QColor> DialogPrompter::colour(const QString &title, const QColor &initial)
{
    QColorDialog dialog(initial, owner());
    dialog.setWindowTitle(title);
    setChineseButtonTexts(dialog.findChild<QDialogButtonBox *>());
    if (execKeepingFocus(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

std::optional<QFont> DialogPrompter::font(const QString &title, const QFont &initial)
{
    QFontDialog dialog(initial, owner());
    dialog.setWindowTitle(title);
    setChineseButtonTexts(dialog.findChild<QDialogButtonBox *>());
    if (execKeepingFocus(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}
