#pragma once

#include "common/store/account_settings.h"

#include <QGroupBox>

#include <functional>

class QLabel;
class QRadioButton;

// The group box 运行模式 of the settings page (分组框_程序设置_读取模式): the radios 普通模式 and
// 极速模式 that choose the sales list's SalesLoadMode, and the label that explains them.
// Clicking a radio stores its mode; the sales list shows it from its next load.
class SalesLoadModeBox : public QGroupBox {
    Q_OBJECT

public:
    explicit SalesLoadModeBox(QWidget *settingsPage);

    QRadioButton *normalRadio() const { return m_normal; }
    QRadioButton *fastRadio() const { return m_fast; }

    // Checks the radio of `mode` and unchecks the other, without storing anything.
    void showMode(SalesLoadMode mode);

signals:
    // The user clicked a radio.
    void modeChosen(SalesLoadMode mode);

private:
    QRadioButton *m_normal = nullptr;
    QRadioButton *m_fast = nullptr;
    QLabel *m_explanation = nullptr;
};
