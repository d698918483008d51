#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>

// GBK (Windows code page 936) is the encoding of every table text, INI file and wire text.
// The conversions are table driven (two 64K lookup tables built once, thread-safe), so they
// run at memory speed on the loaders' hot paths.
namespace gbk {

// The GBK bytes of `text`, or nothing when a character has no GBK form.
std::optional<QByteArray> encode(QStringView text);

// GBK bytes to text; a byte sequence that is not GBK becomes U+FFFD. Stops at nothing:
// callers cut zero padding first (see decodeZeroTerminated).
QString decode(QByteArrayView bytes);

// The same text appended to `out` in UTF-8, without making a QString: what decode() gives,
// written as UTF-8 (GBK has no character outside the Basic Multilingual Plane).
void appendUtf8(QByteArrayView bytes, std::string &out);

// Decodes up to the first zero byte, as fixed-width fields are padded with zeros.
QString decodeZeroTerminated(QByteArrayView bytes);

// Byte length of `text` in GBK; a character without a GBK form counts as 2 bytes.
qsizetype byteLength(QStringView text);

bool isRepresentable(QStringView text);

// The longest prefix of `text` whose GBK form fits in `maxBytes`, never cutting a character.
QString truncateToBytes(QStringView text, qsizetype maxBytes);

} // namespace gbk
