#include "reports/core/print_settings.h"

#include <QSettings>

namespace {

const QString Group = QStringLiteral("打印设置");
const QString Yes = QStringLiteral("真");
const QString No = QStringLiteral("假");

const QString ColourKeys[6] = {
    QStringLiteral("行标"), QStringLiteral("奇行"), QStringLiteral("偶行"),
    QStringLiteral("列标"), QStringLiteral("奇列"), QStringLiteral("偶列"),
};

// Only a single text or number is a text; a list or other kind is not.
std::optional<QString> storedText(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return std::nullopt;
    }
}

std::optional<qint64> storedInteger(const QSettings &settings, const QString &key, qint64 lowest, qint64 highest)
{
    const std::optional<QString> text = storedText(settings, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

void restoreText(const QSettings &settings, const QString &key, QString &target)
{
    if (const std::optional<QString> text = storedText(settings, key))
        target = *text;
}

void restoreFlag(const QSettings &settings, const QString &key, bool &target)
{
    if (const std::optional<QString> text = storedText(settings, key))
        target = *text == Yes;
}

} // namespace

void savePrintSettings(QSettings &settings, const PrintChoices &choices)
{
    settings.beginGroup(Group);
    if (!choices.saveSettings) {
        settings.setValue(QStringLiteral("ID"), 0);
        settings.endGroup();
        return;
    }
    settings.setValue(QStringLiteral("ID"), 1);
    settings.setValue(QStringLiteral("标题"), choices.title);
    settings.setValue(QStringLiteral("备注"), choices.remark);
    settings.setValue(QStringLiteral("页号位置"), choices.pageNumberPosition);
    settings.setValue(QStringLiteral("纸张"), choices.paper);
    settings.setValue(QStringLiteral("字体大小"), choices.fontSizeText);
    settings.setValue(QStringLiteral("每页行数"), choices.rowsPerPageText);
    settings.setValue(QStringLiteral("增加序号"), choices.serialColumn ? Yes : No);
    settings.setValue(QStringLiteral("纸张方向"), choices.orientation == 0 ? 0 : 1);
    settings.setValue(QStringLiteral("默认色"), choices.defaultColours ? Yes : No);
    settings.setValue(QStringLiteral("自配色"), choices.builtInColours ? Yes : No);
    settings.setValue(QStringLiteral("自定义行"), choices.customRowColours ? Yes : No);
    settings.setValue(QStringLiteral("自定义列"), choices.customColumnColours ? Yes : No);
    for (int i = 0; i < 6; ++i)
        settings.setValue(ColourKeys[i], qint64(choices.colours[std::size_t(i)]));
    settings.endGroup();
}

bool loadPrintSettings(QSettings &settings, PrintChoices &choices)
{
    settings.beginGroup(Group);
    const bool saved = storedInteger(settings, QStringLiteral("ID"), 0, 1) == 1;
    if (saved) {
        restoreText(settings, QStringLiteral("标题"), choices.title);
        restoreText(settings, QStringLiteral("备注"), choices.remark);
        restoreText(settings, QStringLiteral("字体大小"), choices.fontSizeText);
        restoreText(settings, QStringLiteral("每页行数"), choices.rowsPerPageText);
        if (const auto index = storedInteger(settings, QStringLiteral("页号位置"), -1, 6))
            choices.pageNumberPosition = int(*index);
        if (const auto index = storedInteger(settings, QStringLiteral("纸张"), -1, 8))
            choices.paper = int(*index);
        restoreFlag(settings, QStringLiteral("增加序号"), choices.serialColumn);
        if (const auto orientation = storedInteger(settings, QStringLiteral("纸张方向"), INT_MIN, INT_MAX))
            choices.orientation = *orientation == 0 ? 0 : 1;
        restoreFlag(settings, QStringLiteral("默认色"), choices.defaultColours);
        restoreFlag(settings, QStringLiteral("自配色"), choices.builtInColours);
        restoreFlag(settings, QStringLiteral("自定义行"), choices.customRowColours);
        restoreFlag(settings, QStringLiteral("自定义列"), choices.customColumnColours);
        for (int i = 0; i < 6; ++i) {
            if (const auto colour = storedInteger(settings, ColourKeys[i], 0, 0xFFFFFF))
                choices.colours[std::size_t(i)] = ColourRef(*colour);
        }
    }
    settings.endGroup();
    return saved;
}
