#pragma once

#include "common/engine/table_error.h"
#include "common/engine/table_layout.h"

#include <QByteArrayView>

// Places inside the header and the field descriptors, beyond the sizes in table_layout.h.
namespace edb {
inline constexpr char Magic[4] = {'W', 'E', 'D', 'B'};
constexpr quint32 FormatVersion = 0x00010000;

constexpr quint32 VersionOffset = 0x04;
constexpr quint32 StampOffset = 0x08;
// u32 of the engine's own flags; 0 in every empty table.
constexpr quint32 EngineFlagsOffset = 0x10;
// Set (before the first mark) while records may be marked deleted; a purge clears it, and a
// read-write open that finds it set purges the marks a crash left behind.
constexpr quint32 DeletionsPendingFlag = 0x1;
constexpr quint32 HeaderKindOffset = 0x14;
constexpr quint32 RecordLengthOffset = 0x18;
constexpr quint32 FieldCountOffset = 0x70;

constexpr quint32 DescriptorTypeOffset = 20;
constexpr quint32 DescriptorFieldOffset = 24;
constexpr quint32 DescriptorWidthOffset = 28;

// No layout of the ledger comes near this; it bounds what a damaged header can make us allocate.
constexpr quint32 MaxRecordLength = 1u << 20;

// Enough bytes to hold the header and descriptors of any table the engine accepts.
constexpr quint64 MaxImageSize = HeaderSize + DescriptorSize * quint64(MaxFields);
} // namespace edb

// Parses the header and field descriptors at the start of a table file.
//
// `fileStart` holds the first bytes of the file (all of them, or at least edb::MaxImageSize);
// `fileSize` is the whole file's size. On success fills `layout` and `imageSize` (header plus
// descriptors). Errors: NotATable when the magic is missing, Damaged when the header or a
// descriptor makes no sense (see docs/formats/edb.md). The reserved bytes are not looked at.
TableError parseTableImage(QByteArrayView fileStart, quint64 fileSize, TableLayout &layout,
                           quint64 &imageSize);
