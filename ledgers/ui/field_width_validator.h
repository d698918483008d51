#pragma once

#include <QValidator>

// Keeps an edit within what its table field can store: at most `byteWidth` bytes of GBK text,
// and only characters that GBK has. Input beyond that is refused as it is typed or pasted, so
// that the table never refuses what the panel confirms.
class FieldWidthValidator : public QValidator {
    Q_OBJECT

public:
    FieldWidthValidator(int byteWidth, QObject *parent);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    int m_byteWidth;
};
