#pragma once

#include "common/store/account_settings.h"
#include "common/store/ledger_side.h"

#include <QMenu>

#include <map>

class QAction;
class QActionGroup;

// The pop-up menu of a detail list, titled after the list (销售管理 / 进货管理), with the entries
// that loading, the saved order and the column display own: 刷新, 排序方式 / 时间顺序 (purchase:
// 按时间排序) / 正向, 逆向, 不排序 with one exclusive check mark, 列对齐, and 显示列 with one entry
// per column it offers plus 全部显示. Other features add their entries to the same menu.
class DetailListMenu : public QMenu {
    Q_OBJECT

public:
    DetailListMenu(LedgerSide side, QWidget *parent);

    QAction *refreshAction() const { return m_refresh; }
    QAction *sortAction(ListSortOrder order) const;
    QAction *fitColumnsAction() const { return m_fitColumns; }
    QMenu *showColumnMenu() const { return m_showColumn; }
    // The 显示列 entry that keeps `column`; nullptr for a column without one.
    QAction *showColumnAction(int column) const;
    QAction *showAllColumnsAction() const { return m_showAllColumns; }
    // 打印本页: disabled until printing is installed.
    QAction *printPageAction() const { return m_printPage; }

    // Checks the entry of `order` and unchecks the other two.
    void checkSortOrder(ListSortOrder order);
    // The checked order, if any.
    std::optional<ListSortOrder> checkedSortOrder() const;

signals:
    void refreshChosen();
    void sortOrderChosen(ListSortOrder order);
    void fitColumnsChosen();
    void showColumnChosen(int column);
    void showAllColumnsChosen();
    void printPageChosen();

private:
    QAction *m_refresh = nullptr;
    QActionGroup *m_sortGroup = nullptr;
    std::map<ListSortOrder, QAction *> m_sortActions;
    QAction *m_fitColumns = nullptr;
    QMenu *m_showColumn = nullptr;
    std::map<int, QAction *> m_showColumnActions;
    QAction *m_showAllColumns = nullptr;
    QAction *m_printPage = nullptr;
};
