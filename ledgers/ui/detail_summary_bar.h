#pragma once

#include "common/store/ledger_side.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QResizeEvent;

// The panel under a detail list (外形框_销售 / 外形框_进货): the six figures of the list, each a
// value label behind its caption, a separator line, and the list's buttons 显示全部, 排序 and
// 列对齐. Other features add their buttons to the same panel.
//
// The figures stand in two lines of three, each total above its selected part (数量总计 over
// 已选数量, 金额总计 over 已选金额, 行数总计 over 选中项目). The three columns share the panel's
// width equally until a figure needs more: then its column grows at the others' expense, so a
// total of twenty digits shows whole and nothing moves while the figures are short.
class DetailSummaryBar : public QFrame {
    Q_OBJECT

public:
    DetailSummaryBar(LedgerSide side, QWidget *parent);

    QLabel *quantityTotal() const { return m_quantityTotal; }
    QLabel *amountTotal() const { return m_amountTotal; }
    QLabel *rowTotal() const { return m_rowTotal; }
    QLabel *selectedRows() const { return m_selectedRows; }
    QLabel *selectedQuantity() const { return m_selectedQuantity; }
    QLabel *selectedAmount() const { return m_selectedAmount; }

    QPushButton *showAllButton() const { return m_showAll; }
    QPushButton *sortButton() const { return m_sort; }
    QPushButton *fitColumnsButton() const { return m_fitColumns; }
    // 打印: disabled until printing is installed.
    QPushButton *printButton() const { return m_print; }
    // 高级筛选 and 指定时间筛选: the list filters open their panels from these.
    QPushButton *advancedFilterButton() const { return m_advancedFilter; }
    QPushButton *dateFilterButton() const { return m_dateFilter; }

    // Adds a button after the last one, wide enough for its caption: the buttons of features
    // installed after the lists (export, print, filters).
    QPushButton *addFeatureButton(const QString &text, const QString &name);

    static constexpr int Height = 84;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *addFigure(int line, int column, const QString &caption, const QString &valueName);
    QPushButton *addButton(int slot, const QString &text, const QString &name);

    QWidget *m_figures = nullptr; // the two lines of figures, laid out by a grid
    QLabel *m_quantityTotal = nullptr;
    QLabel *m_amountTotal = nullptr;
    QLabel *m_rowTotal = nullptr;
    QLabel *m_selectedRows = nullptr;
    QLabel *m_selectedQuantity = nullptr;
    QLabel *m_selectedAmount = nullptr;
    QPushButton *m_showAll = nullptr;
    QPushButton *m_sort = nullptr;
    QPushButton *m_fitColumns = nullptr;
    QPushButton *m_print = nullptr;
    int m_nextButtonLeft = 0;
    QPushButton *m_advancedFilter = nullptr;
    QPushButton *m_dateFilter = nullptr;
};
