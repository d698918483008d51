#pragma once

#include <QLabel>

// A label that acts on a left-button press, like a link ("创建账户", "点击选择地址").
class PressableLabel : public QLabel {
    Q_OBJECT

public:
    explicit PressableLabel(const QString &text, QWidget *parent = nullptr);

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
