#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The texts of the query protocol. Every message is the GBK form of one text, sent in one piece
// with no length and no terminator; items are separated by "丨" (U+4E28, GBK D8 AD), not "|".
namespace wire {

inline constexpr char16_t Separator = u'丨';

inline constexpr QStringView LoginSucceeded = u"登录成功丨";
inline constexpr QStringView LoginFailed = u"登录失败丨";
inline constexpr QStringView WrongPassword = u"密码错误丨";
inline constexpr QStringView Busy = u"程序正忙丨";
inline constexpr QStringView Failed = u"操作失败丨";
inline constexpr QStringView Clear = u"清空丨";
inline constexpr QStringView DownloadStarts = u"开始下载丨";
inline constexpr QStringView DownloadDone = u"下载完成丨";
inline constexpr QStringView RowHead = u"添加客户丨";

// The GBK bytes of `text`. A character without a GBK form (only U+FFFD from undecodable stored
// bytes can reach here) goes out as "?".
QByteArray encode(QStringView text);

// One data message: "添加客户丨" + first + "丨" + second.
QByteArray replyRow(QStringView first, QStringView second);

} // namespace wire
