#include "common/ui/chinese_dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<QDialogButtonBox::StandardButton, const char16_t *>, 15> ButtonTexts = {{
    {QDialogButtonBox::Ok, u"确定"},
    {QDialogButtonBox::Cancel, u"取消"},
    {QDialogButtonBox::Yes, u"是"},
    {QDialogButtonBox::No, u"否"},
    {QDialogButtonBox::YesToAll, u"全部是"},
    {QDialogButtonBox::NoToAll, u"全部否"},
    {QDialogButtonBox::Open, u"打开"},
    {QDialogButtonBox::Save, u"保存"},
    {QDialogButtonBox::Close, u"关闭"},
    {QDialogButtonBox::Discard, u"放弃"},
    {QDialogButtonBox::Apply, u"应用"},
    {QDialogButtonBox::Reset, u"重置"},
    {QDialogButtonBox::Abort, u"中止"},
    {QDialogButtonBox::Retry, u"重试"},
    {QDialogButtonBox::Ignore, u"忽略"},
}};

} // namespace

bool installChineseTranslations(QCoreApplication &app)
{
    // Owned by the application: translators must live as long as any text is translated.
    auto *translator = new QTranslator(&app);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void setChineseButtonTexts(QDialogButtonBox *buttons)
{
    if (!buttons)
        return;
    for (const auto &[which, text] : ButtonTexts) {
        if (QAbstractButton *button = buttons->button(which))
            button->setText(QString::fromUtf16(text));
    }
}

void setChineseButtonTexts(QMessageBox *box)
{
    if (!box)
        return;
    for (const auto &[which, text] : ButtonTexts) {
        if (QAbstractButton *button = box->button(QMessageBox::StandardButton(int(which))))
            button->setText(QString::fromUtf16(text));
    }
}
