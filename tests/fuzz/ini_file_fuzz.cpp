// Reads and writes a settings file made of arbitrary bytes. A write either fails and leaves the
// file as it was, or changes exactly the one key's line (adding its section when missing) and
// keeps every other line's bytes; the key then reads back as written.

#include "fuzz_support.h"

#include "common/store/ini_file.h"
#include "common/text/gbk.h"

#include <QFile>

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

namespace {

// Section and key names the programs use, plus a few that differ only in case or are new.
const char *const Names[] = {
    "设置", "排序", "登录", "打印设置", "销售列表", "进货列表", "载入方式", "备份",
    "Settings", "settings", "SORT", "key", "新键", "x",
};

QString pickName(FuzzedDataProvider &in)
{
    if (in.ConsumeBool())
        return QString::fromUtf8(Names[in.ConsumeIntegralInRange<size_t>(0, std::size(Names) - 1)]);
    // A name of its own: letters and Chinese only, as the programs never build others.
    QString name;
    for (char c : in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(1, 6)))
        name += (c & 1) ? QChar(u'甲' + (uchar(c) >> 1)) : QChar(u'a' + (uchar(c) >> 1) % 26);
    return name;
}

// A value as the programs write them: any text on one line.
QString pickValue(FuzzedDataProvider &in)
{
    QString value = gbk::decode(QByteArray::fromStdString(in.ConsumeRandomLengthString(24)));
    value.remove(u'\r');
    value.remove(u'\n');
    return value;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The lines of a file without their terminators ("\n" or "\r\n"; a last line may have none).
std::vector<QByteArray> linesOf(const QByteArray &bytes)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            lines.push_back(bytes.sliced(start));
            break;
        }
        QByteArray line = bytes.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QString section = pickName(in);
    const QString key = pickName(in);
    const QString value = pickValue(in);
    const QString otherKey = pickName(in);
    const std::vector<uint8_t> rest = in.ConsumeRemainingBytes<uint8_t>();
    const QByteArray original(reinterpret_cast<const char *>(rest.data()), qsizetype(rest.size()));

    const QString path = freshScratchFolder() + QStringLiteral("/程序配置.ini");
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        FUZZ_CHECK(file.write(original) == original.size());
    }

    IniFile ini(path);
    const QString otherBefore = ini.value(section, otherKey, QStringLiteral("<none>"));
    (void)ini.value(key, section);

    if (!ini.setValue(section, key, value)) {
        FUZZ_CHECK(readFile(path) == original);
        return 0;
    }
    FUZZ_CHECK(ini.value(section, key) == value.trimmed());
    if (otherKey.compare(key, Qt::CaseInsensitive) != 0)
        FUZZ_CHECK(ini.value(section, otherKey, QStringLiteral("<none>")) == otherBefore);

    // Lines before and after the edit are kept byte for byte; in between, at most one old line
    // (the key's) went and at most two new lines (the section header and the key) came.
    const std::vector<QByteArray> before = linesOf(original);
    const std::vector<QByteArray> after = linesOf(readFile(path));
    size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head
           && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const size_t removed = before.size() - head - tail;
    const size_t added = after.size() - head - tail;
    FUZZ_CHECK(removed <= 1 && added <= 2);
    if (added == 0) {
        // The key's line already read exactly so.
        FUZZ_CHECK(removed == 0);
        return 0;
    }
    const QByteArray entry = *gbk::encode(key + u'=' + value);
    bool entrySeen = false;
    for (size_t i = head; i < head + added; ++i) {
        const QByteArray &line = after[i];
        if (line == entry)
            entrySeen = true;
        else
            FUZZ_CHECK(added == 2 && line == *gbk::encode(u'[' + section + u']'));
    }
    FUZZ_CHECK(entrySeen);
    return 0;
}
