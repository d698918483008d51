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

// Texts of Qt's file icon provider that its Chinese translation lacks: without them the folder
// picker's type column reads "Folder".
class IconProviderTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return {};
        static const std::array<std::pair<const char *, const char16_t *>, 5> Texts = {{
            {"Folder", u"文件夹"},
            {"File Folder", u"文件夹"},
            {"Drive", u"驱动器"},
            {"File", u"文件"},
            {"%1 File", u"%1 文件"},
        }};
        for (const auto &[english, chinese] : Texts) {
            if (qstrcmp(sourceText, english) == 0)
                return QString::fromUtf16(chinese);
        }
        return {};
    }
};

} // namespace

bool installChineseTranslations(QCoreApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Dates, numbers and month names in Qt's own dialogs (the file pickers' columns) follow the
    // default locale, which is otherwise the machine's.
    QLocale::setDefault(chinese);
    // Owned by the application: translators must live as long as any text is translated. The
    // last installed is asked first, so Qt's own translation outranks the fallback texts.
    QCoreApplication::installTranslator(new IconProviderTexts(&app));
    auto *translator = new QTranslator(&app);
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
