#pragma once

#include <QFrame>

class QDateEdit;
class QLabel;
class QPushButton;

// The floating panel 外形框_批量修改日期 (360 x 176, a child of the main window, hidden until
// opened) in which the user picks the date that the selected rows of a detail list get. A hidden
// label keeps which list it was opened for: "0" the purchase list, "1" the sales list. The panel
// is dragged by its top label. DetailLists acts on it.
//
// Thread rules: UI thread only.
class BatchDatePanel : public QFrame {
    Q_OBJECT

public:
    static constexpr QSize Size{360, 176};
    static constexpr QPoint OpenedAt{520, 208};

    explicit BatchDatePanel(QWidget *window);

    QDateEdit *dateBox() const { return m_date; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *modeLabel() const { return m_mode; }

    QString mode() const;
    void setMode(const QString &mode);

private:
    QLabel *m_handle = nullptr;
    QLabel *m_caption = nullptr;
    QDateEdit *m_date = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_mode = nullptr;
};
