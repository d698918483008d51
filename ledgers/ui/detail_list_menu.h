#pragma once

#include "common/store/account_settings.h"
#include "common/store/ledger_side.h"

#include <QMenu>

#include <map>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;

// The pop-up menu of a detail list, titled after the list (销售管理 / 进货管理), with every entry in
// the list's own order:
//   sales:    刷新, 列对齐, 显示列, 删除数据, 仅删除表项, 批量选择, 排序方式, 筛选指定日期, 打印本页, 批量修改日期
//   purchase: 刷新, 列对齐, 显示列, 排序方式, 删除数据, 仅删除表项, 批量选择, 筛选指定日期, 打印本页, 批量修改日期
// 显示列 holds 全部显示 and one entry per column it offers; 排序方式 / 时间顺序 (purchase:
// 按时间排序) holds 正向, 逆向, 不排序 with one exclusive check mark; 批量选择 holds 所有该厂商,
// 仅该厂商物品 (purchase: 仅厂商物品, which does nothing) and 反选. The menu only reports what was
// chosen; prepare() sets what is enabled and shown before it pops up.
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
    QAction *deleteRecordsAction() const { return m_deleteRecords; }
    QAction *removeRowsAction() const { return m_removeRows; }
    QMenu *batchSelectMenu() const { return m_batchSelect; }
    QAction *selectSamePartyAction() const { return m_selectSameParty; }
    QAction *selectSamePartyItemAction() const { return m_selectSamePartyItem; }
    QAction *invertSelectionAction() const { return m_invertSelection; }
    QAction *dateRangeFilterAction() const { return m_dateRangeFilter; }
    QAction *printPageAction() const { return m_printPage; }
    QAction *batchDateAction() const { return m_batchDate; }

    // Checks the entry of `order` and unchecks the other two.
    void checkSortOrder(ListSortOrder order);
    // The checked order, if any.
    std::optional<ListSortOrder> checkedSortOrder() const;

    // What the menu shows when it pops up.
    struct State {
        bool hasCurrentRow = false;
        int selectedRows = 0;
        std::vector<bool> columnHidden; // one per column of the list (width 0)
        bool canFilterByDate = false;   // a date-range filter is installed
        bool canPrint = false;          // printing is installed
    };
    // 删除数据 and 仅删除表项 need a current row, 批量修改日期 two selected rows; 显示列 offers the
    // hidden columns only and shows itself while any column (a size column, too) is hidden.
    void prepare(const State &state);

signals:
    void refreshChosen();
    void sortOrderChosen(ListSortOrder order);
    void fitColumnsChosen();
    void showColumnChosen(int column);
    void showAllColumnsChosen();
    void deleteRecordsChosen();
    void removeRowsChosen();
    void selectSamePartyChosen();
    void selectSamePartyItemChosen();
    void invertSelectionChosen();
    void dateRangeFilterChosen();
    void printPageChosen();
    void batchDateChosen();

private:
    void addShowColumnMenu(LedgerSide side);
    void addSortMenu(LedgerSide side);
    void addRowEntries(LedgerSide side);

    QAction *m_refresh = nullptr;
    QActionGroup *m_sortGroup = nullptr;
    std::map<ListSortOrder, QAction *> m_sortActions;
    QAction *m_fitColumns = nullptr;
    QMenu *m_showColumn = nullptr;
    std::map<int, QAction *> m_showColumnActions;
    QAction *m_showAllColumns = nullptr;
    QAction *m_deleteRecords = nullptr;
    QAction *m_removeRows = nullptr;
    QMenu *m_batchSelect = nullptr;
    QAction *m_selectSameParty = nullptr;
    QAction *m_selectSamePartyItem = nullptr;
    QAction *m_invertSelection = nullptr;
    QAction *m_dateRangeFilter = nullptr;
    QAction *m_printPage = nullptr;
    QAction *m_batchDate = nullptr;
};
