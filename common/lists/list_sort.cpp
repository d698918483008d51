/*
 * Computes the row order for sorting a list by one column as numbers, date-times, texts or
 * true/false, and applies it to a RowStore. Cell texts are first reduced to distinct texts, taken
 * from a DistinctTexts table or a ColumnTextIds column. Each distinct text is parsed or keyed once
 * and ranked into classes of equal keys, and the rows' classes go to insertionOrder, which yields
 * the order a bisection insertion sort would give. A descending sort is the ascending order
 * reversed. compareListTexts compares with the same byte keys the text classes use.
 */
#include "common/lists/list_sort.h"

#include "common/lists/distinct_texts.h"
#include "common/lists/insertion_order.h"
#include "common/text/date_text.h"
#include "common/text/gbk.h"
#include "common/text/number_text.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>

namespace {

// Sorted neighbours closer than this share a class.
constexpr double kTolerance = 1e-7;

bool isAsciiUpper(char16_t u)
{
    return u >= u'A' && u <= u'Z';
}

// The bytes that compareListTexts compares, appended to `out`.
void appendTextSortKey(QStringView text, bool caseSensitive, std::string &out)
{
    // The first pass decides the path: all-ASCII texts skip the GBK encoder, and folding is needed
    // only when an ASCII capital is present.
    bool ascii = true;
    bool upper = false;
    for (const QChar ch : text) {
        ascii = ascii && ch.unicode() < 0x80;
        upper = upper || isAsciiUpper(ch.unicode());
    }
    const bool fold = !caseSensitive && upper;
    if (ascii) {
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            // Folding adds 32 to ASCII capitals only: 'A' (0x41) becomes 'a' (0x61). ASCII key
            // bytes are the characters themselves.
            out.push_back(char(fold && isAsciiUpper(u) ? u + 32 : u));
        }
        return;
    }
    QString folded;
    // Only ASCII capitals fold; letters of other scripts keep their case.
    if (fold) {
        folded = text.toString();
        for (QChar &ch : folded) {
            if (isAsciiUpper(ch.unicode()))
                ch = QChar(ch.unicode() + 32);
        }
        text = folded;
    }
    // When every character has a GBK form, the whole text is encoded in one call.
    if (const auto bytes = gbk::encode(text)) {
        out.append(bytes->constData(), std::size_t(bytes->size()));
        return;
    }
    // Some character has no GBK form: encode code point by code point, "?" for the missing ones.
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is encoded as one code point. A lone surrogate is tried alone and
        // otherwise becomes '?'.
        const qsizetype length =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        if (const auto bytes = gbk::encode(text.sliced(i, length)))
            out.append(bytes->constData(), std::size_t(bytes->size()));
        else
            out.push_back('?');
        i += length;
    }
}

int compareKeys(std::string_view a, std::string_view b)
{
    // memcmp compares bytes as unsigned char, so GBK bytes at 0x80 and above sort after every
    // ASCII byte.
    const int byBytes = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (byBytes != 0)
        return byBytes;
    // When one key is a prefix of the other, the shorter sorts first: "ab" before "abc".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Cell bytes as text in a reused buffer; ASCII, the common case for numbers, skips the decoder.
QStringView decodeCell(QByteArrayView utf8, QString &buffer)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        buffer = QString::fromUtf8(utf8);
        return buffer;
    }
    // Each ASCII byte widens to one QChar, matching what UTF-8 decoding would give.
    buffer.resize(utf8.size());
    QChar *out = buffer.data();
    for (const char c : utf8)
        *out++ = QChar(uchar(c));
    return buffer;
}

// Equivalence classes of the distinct cell texts, numbered in ascending key order.
struct KeyClasses {
    std::vector<int> classOfText;
    int count = 0;
};

KeyClasses classesOfValues(const std::vector<double> &values)
{
    std::vector<int> ids(values.size());
    std::iota(ids.begin(), ids.end(), 0);
    std::sort(ids.begin(), ids.end(), [&values](int a, int b) { return values[std::size_t(a)] < values[std::size_t(b)]; });
    KeyClasses classes;
    classes.classOfText.resize(values.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        // A class starts only when the gap to the sorted neighbour exceeds kTolerance. Values 0,
        // 0.6e-7 and 1.2e-7 therefore all share one class, though the outer two differ by more
        // than the tolerance.
        if (k == 0 || values[std::size_t(ids[k])] - values[std::size_t(ids[k - 1])] > kTolerance)
            ++classes.count;
        classes.classOfText[std::size_t(ids[k])] = classes.count - 1;
    }
    return classes;
}

KeyClasses classesOfNumbers(const DistinctTexts &texts)
{
    std::vector<double> values(std::size_t(texts.size()));
    QString buffer;
    for (int id = 0; id < texts.size(); ++id) {
        const double value = numberFromText(decodeCell(texts.text(id), buffer));
        // A number text too long for a double (over 308 digits) counts as the largest double,
        // so that it still equals itself.
        values[std::size_t(id)] = std::clamp(value, std::numeric_limits<double>::lowest(),
                                             std::numeric_limits<double>::max());
    }
    return classesOfValues(values);
}

KeyClasses classesOfDateTimes(const DistinctTexts &texts)
{
    // A text that does not parse keeps 0.0, so it shares a class with any date-time whose value is
    // within tolerance of 0.
    std::vector<double> values(std::size_t(texts.size()), 0.0);
    QString buffer;
    for (int id = 0; id < texts.size(); ++id) {
        if (const auto dateTime = parseDateTimeText(decodeCell(texts.text(id), buffer)))
            values[std::size_t(id)] = oleDateFromDateTime(*dateTime);
    }
    return classesOfValues(values);
}

KeyClasses classesOfTexts(const DistinctTexts &texts, bool caseSensitive)
{
    std::string bytes;
    // Key bytes for text id lie in bytes[start[id], start[id+1]), all packed into one buffer.
    std::vector<std::size_t> start(std::size_t(texts.size()) + 1, 0);
    QString buffer;
    for (int id = 0; id < texts.size(); ++id) {
        appendTextSortKey(decodeCell(texts.text(id), buffer), caseSensitive, bytes);
        start[std::size_t(id) + 1] = bytes.size();
    }
    const auto key = [&](int id) {
        return std::string_view(bytes).substr(start[std::size_t(id)], start[std::size_t(id) + 1] - start[std::size_t(id)]);
    };
    std::vector<int> ids(std::size_t(texts.size()));
    std::iota(ids.begin(), ids.end(), 0);
    std::sort(ids.begin(), ids.end(), [&key](int a, int b) { return compareKeys(key(a), key(b)) < 0; });
    KeyClasses classes;
    classes.classOfText.resize(ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        // Texts with equal keys share a class. Case-insensitive "Abc" and "abc" both key as "abc".
        if (k == 0 || key(ids[k]) != key(ids[k - 1]))
            ++classes.count;
        classes.classOfText[std::size_t(ids[k])] = classes.count - 1;
    }
    return classes;
}

// isFalse(r) says whether row r holds "假".
template <typename IsFalse>
std::vector<int> trueFalseOrder(int n, IsFalse &&isFalse)
{
    std::vector<int> order;
    order.reserve(std::size_t(n));
    // Rows not holding "假" come first in reverse row order, then the "假" rows in row order. Rows 0
    // "真", 1 "假", 2 "x" give 2, 0, 1.
    for (int r = n - 1; r >= 0; --r) {
        if (!isFalse(r))
            order.push_back(r);
    }
    for (int r = 0; r < n; ++r) {
        if (isFalse(r))
            order.push_back(r);
    }
    return order;
}

// The order of rows whose sort cells are texts.text(keyOfRow[r]); keyKind is SortByNumber,
// SortByDateTime or SortByText.
std::vector<int> orderOfTexts(const DistinctTexts &texts, std::vector<int> keyOfRow, int keyKind, bool caseSensitive)
{
    const KeyClasses classes = keyKind == SortByNumber ? classesOfNumbers(texts)
        : keyKind == SortByDateTime                    ? classesOfDateTimes(texts)
                                                       : classesOfTexts(texts, caseSensitive);
    // Each row's text id is replaced by its class in place, in the vector moved in by value.
    for (int &key : keyOfRow)
        key = classes.classOfText[std::size_t(key)];
    return insertionOrder(keyOfRow, classes.count);
}

} // namespace

int compareListTexts(QStringView first, QStringView second, bool caseSensitive)
{
    std::string a;
    std::string b;
    appendTextSortKey(first, caseSensitive, a);
    appendTextSortKey(second, caseSensitive, b);
    return compareKeys(a, b);
}

std::vector<int> listSortOrder(const RowStore &rows, int column, int keyKind, bool ascending, bool caseSensitive)
{
    const int n = rows.rowCount();
    const auto rowCount = std::size_t(n);
    // A column outside the store gives the identity order, one entry per row.
    if (column < 0 || column >= rows.columnCount()) {
        std::vector<int> unchanged(rowCount);
        std::iota(unchanged.begin(), unchanged.end(), 0);
        return unchanged;
    }
    // An unknown keyKind sorts as text.
    if (keyKind < SortByNumber || keyKind > SortByTrueFalse)
        keyKind = SortByText;

    std::vector<int> order;
    if (keyKind == SortByTrueFalse) {
        // The cell's UTF-8 bytes must equal the bytes of "假" exactly; any other text counts as not
        // false.
        const QByteArrayView falseText("假");
        order = trueFalseOrder(n, [&](int r) { return rows.cellUtf8(r, column) == falseText; });
    } else {
        // The row count is only a size hint; DistinctTexts caps its first table.
        DistinctTexts texts(rowCount);
        std::vector<int> keyOfRow(rowCount);
        for (int r = 0; r < n; ++r)
            keyOfRow[std::size_t(r)] = texts.idOf(rows.cellUtf8(r, column));
        order = orderOfTexts(texts, std::move(keyOfRow), keyKind, caseSensitive);
    }
    // Reversing the whole order also reverses the order of rows with equal keys.
    if (!ascending)
        std::reverse(order.begin(), order.end());
    return order;
}

std::vector<int> listSortOrder(const ColumnTextIds::Column &column, int keyKind, bool ascending, bool caseSensitive)
{
    const int n = int(column.idOfRow.size());
    if (keyKind < SortByNumber || keyKind > SortByTrueFalse)
        keyKind = SortByText;
    std::vector<int> order;
    if (keyKind == SortByTrueFalse) {
        // Testing each distinct text once lets every row's test be a table lookup.
        std::vector<char> isFalse(column.texts.size());
        for (std::size_t t = 0; t < column.texts.size(); ++t)
            isFalse[t] = column.texts[t] == "假";
        order = trueFalseOrder(n, [&](int r) { return isFalse[std::size_t(column.idOfRow[std::size_t(r)])] != 0; });
    } else if (n > 0) {
        // The numbered texts are distinct: each keeps its number as its id.
        DistinctTexts texts(column.texts.size());
        // The table holds views into column.texts, which outlive it within this call.
        for (const std::string &text : column.texts)
            texts.idOf(QByteArrayView(text.data(), qsizetype(text.size())));
        order = orderOfTexts(texts, std::vector<int>(column.idOfRow.begin(), column.idOfRow.end()), keyKind, caseSensitive);
    }
    if (!ascending)
        std::reverse(order.begin(), order.end());
    return order;
}

int sortListViewColumn(RowStore &rows, int column, int keyKind, bool ascending, bool caseSensitive)
{
    QElapsedTimer timer;
    timer.start();
    // An empty store or an out-of-range column leaves the rows untouched; the elapsed time is
    // still returned.
    if (rows.rowCount() > 0 && column >= 0 && column < rows.columnCount())
        rows.permute(listSortOrder(rows, column, keyKind, ascending, caseSensitive));
    // The time the sort took, in milliseconds.
    return int(timer.elapsed());
}
