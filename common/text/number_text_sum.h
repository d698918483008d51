#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A running sum of number texts. Each text is read with numberFromText (no number: 0) and
// added in double precision with a compensation term, so that the sum is the double nearest
// the exact sum of the values (ten times 0.1 gives 1, not 0.9999999999999999) and whole-number
// parts taken from it are right.
class NumberTextSum {
public:
    // A value that is not finite (a number text too long for a double) is left out.
    void add(double value);
    void addText(QStringView text);
    void addCell(QByteArrayView utf8);
    double value() const { return m_sum + m_compensation; }

private:
    double m_sum = 0;
    double m_compensation = 0;
    QString m_buffer; // reused to decode cells
};
