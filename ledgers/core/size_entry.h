#pragma once

#include "common/store/table_catalog.h"

#include <QRect>
#include <QString>
#include <QStringView>

#include <span>

// The 37 size edits of the sales order panel (编辑框12 .. 编辑框48): their sum into the order's
// quantity, where each sits, which keys each one handles, and AssistInput, which moves the
// focus on after three characters in the most used sizes.
namespace size_entry {

// The object name of the edit of `size`: "编辑框" and the size.
QString editName(int size);

// SumSalesOrderSizes: the exact sum of the sizes' quantities as decimal text ("0" when all are
// empty). A size's quantity is the whole part of its text's number; empty or no number counts 0.
QString sumText(std::span<const QString> sizeTexts);

// The caption of 标签_销售单_货物数量总数: "总数：", the quantity text and " 双".
QString totalCaption(QStringView quantity);
inline constexpr QStringView InitialTotalCaption = u"总数：";

// Place of a size edit (60 x 20) inside 分组框_销售单_号码段: four columns and ten rows, ascending
// sizes row by row; size 48 alone in the last row.
QRect editGeometry(int size);

// Enter confirms the order in sizes 32 .. 44.
constexpr bool confirmsOnEnter(int size) { return size >= 32 && size <= 44; }
// AssistInput and its Ctrl toggle belong to sizes 35 .. 42.
constexpr bool hasAssistInput(int size) { return size >= 35 && size <= 42; }
// The size-35 edit also drives the party filter list and the item combo with Up, Down and Space.
inline constexpr int KeyboardSize = 35;

// AssistInput's state is the caption of 标签_销售单_辅助功能输入; any caption but the "on" one
// counts as off.
inline constexpr QStringView AssistOnCaption = u"辅助输入：开（CTRL键）";
inline constexpr QStringView AssistOffCaption = u"辅助输入：关（CTRL键）";
inline bool assistIsOn(QStringView caption) { return caption == AssistOnCaption; }
// The caption after a Ctrl press.
QString toggledAssistCaption(QStringView caption);
inline constexpr QStringView AssistHelp =
    u"在每个码号的输入中，如果超过三位数会自动跳转，当焦点处于35码输入框内时，按ctrl后关闭或打开此功能！";

// Whether a change of the edit of `size` that leaves `text` moves the focus on (with AssistInput
// on): sizes 35 .. 42 only, at exactly three bytes of GBK text (three digits, or a Chinese
// character and a digit), so a fourth character does not move it again.
bool advancesAfter(int size, QStringView text);

} // namespace size_entry
