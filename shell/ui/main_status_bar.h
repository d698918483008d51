#pragma once

#include <QFrame>

#include <array>

class QLabel;

// The status bar 状态条_提示: five parts side by side, 76, 200, 80 and 480 pixels wide and the
// rest: " 当前用户：", the account name, " 当前状态：", the job messages, and a last part that the
// progress bar 进度条_通用进度 covers. A left-button press anywhere on it emits pressed().
class MainStatusBar : public QFrame {
    Q_OBJECT

public:
    static constexpr int PartCount = 5;
    static constexpr int AccountPart = 1;
    static constexpr int MessagePart = 3;
    static constexpr int Height = 22;

    explicit MainStatusBar(QWidget *parent = nullptr);

    QString partText(int part) const;
    void setPartText(int part, const QString &text);
    QLabel *part(int part) const;

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::array<QLabel *, PartCount> m_parts{};
};
