#include "ledgers/core/party_record_view_texts.h"

namespace party_record_view_texts {

namespace {

// "  【甲：A1】  （厂商）", with its two blanks on either side of the brackets.
QString entryName(const DirectoryEntryKey &key)
{
    return QStringLiteral("  【") + key.party + u'：' + key.item + QStringLiteral("】  （厂商）");
}

} // namespace

QString progressLabel(PartyRecordView view, const DirectoryEntryKey &key)
{
    if (isEntryView(view))
        return QStringLiteral(" 正在读取") + entryName(key) + QStringLiteral("中，请稍候...");
    return QStringLiteral("正在加载，请稍候...");
}

QString finished(PartyRecordView view, const DirectoryEntryKey &key)
{
    if (isEntryView(view))
        return QStringLiteral("读取") + entryName(key) + QStringLiteral("完毕！");
    return QStringLiteral("加载完成！");
}

} // namespace party_record_view_texts
