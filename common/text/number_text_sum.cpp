#include "common/text/number_text_sum.h"

#include "common/text/number_text.h"

#include <algorithm>
#include <cmath>

void NumberTextSum::add(double value)
{
    if (!std::isfinite(value))
        return;
    // Neumaier's variant of Kahan summation: the rounding error of each addition is kept in the
    // compensation term and added back at the end.
    const double t = m_sum + value;
    if (std::fabs(m_sum) >= std::fabs(value))
        m_compensation += (m_sum - t) + value;
    else
        m_compensation += (value - t) + m_sum;
    m_sum = t;
}

void NumberTextSum::addText(QStringView text)
{
    add(numberFromText(text));
}

void NumberTextSum::addCell(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return;
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        addText(QString::fromUtf8(utf8));
        return;
    }
    m_buffer.resize(utf8.size());
    QChar *out = m_buffer.data();
    for (const char c : utf8)
        *out++ = QChar(uchar(c));
    addText(m_buffer);
}
