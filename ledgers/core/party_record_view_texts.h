#pragma once

#include "ledgers/core/directory_entry_key.h"
#include "ledgers/core/party_record_view.h"

#include <QString>

// The status-bar texts of the views of one party's records.
namespace party_record_view_texts {

// The text of a view's progress, before "（8/120）". The entry views name the entry's party and
// item: " 正在读取  【甲：A1】  （厂商）中，请稍候...".
QString progressLabel(PartyRecordView view, const DirectoryEntryKey &key);
// The text a finished view leaves: "加载完成！", or for the entry views
// "读取  【甲：A1】  （厂商）完毕！".
QString finished(PartyRecordView view, const DirectoryEntryKey &key);

} // namespace party_record_view_texts
