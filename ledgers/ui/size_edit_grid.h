#pragma once

#include <QGroupBox>

#include <array>

class QLabel;
class QLineEdit;

// 分组框_销售单_号码段 of the sales order panel: the 37 size edits 编辑框12 .. 编辑框48 in four
// columns, ascending row by row (also their tab order), each with its size number to its left,
// and the total label 标签_销售单_货物数量总数. Every change of a size edit writes the sum of the
// sizes into the quantity edit it is given and the total label.
//
// The keys of the edits (Enter, Ctrl, the arrows and Space) belong to the panel, which watches
// the edits; this grid only sums and moves the focus on for AssistInput.
//
// Thread rules: UI thread only.
class SizeEditGrid : public QGroupBox {
    Q_OBJECT

public:
    // `quantity` receives the sum; `assistLabel` holds AssistInput's state as its caption.
    SizeEditGrid(QLineEdit *quantity, QLabel *assistLabel, QWidget *parent);

    // The edit of `size` (12 .. 48).
    QLineEdit *edit(int size) const;
    QLabel *totalLabel() const { return m_total; }

    // The 37 texts, sizes 12 .. 48 in order.
    std::vector<QString> texts() const;
    // Empties every edit; each change sums again, so the quantity ends at "0".
    void clear();

    // SumSalesOrderSizes.
    void sumSizes();

private:
    void onEdited(int size, const QString &text);

    QLineEdit *m_quantity = nullptr;
    QLabel *m_assistLabel = nullptr;
    QLabel *m_total = nullptr;
    std::array<QLineEdit *, 37> m_edits{};
};
