/*
 * Builds the pop-up menu of a detail list for one LedgerSide and keeps a pointer to each entry, so
 * that prepare() can enable or hide entries and the accessors can hand them out. Each entry's
 * triggered signal is forwarded to a signal of the menu's own. Column and sort-order entries carry
 * their value into that signal through a capturing lambda. The constructor calls
 * addShowColumnMenu, addSortMenu and addRowEntries at side-dependent points, so the two menus
 * differ only in entry order and in a few captions.
 */
#include "ledgers/ui/detail_list_menu.h"

#include "ledgers/core/detail_list_layout.h"

#include <QActionGroup>

DetailListMenu::DetailListMenu(LedgerSide side, QWidget *parent)
    : QMenu(side == LedgerSide::Sales ? QStringLiteral("销售管理") : QStringLiteral("进货管理"), parent)
{
    m_refresh = addAction(QStringLiteral("刷新"));
    connect(m_refresh, &QAction::triggered, this, &DetailListMenu::refreshChosen);
    addSeparator();
    m_fitColumns = addAction(QStringLiteral("列对齐"));
    connect(m_fitColumns, &QAction::triggered, this, &DetailListMenu::fitColumnsChosen);
    // The columns offered depend on detailListLayout(side), so the two sides can list different
    // columns.
    addShowColumnMenu(side);
    addSeparator();
    // The purchase menu has its sort order before the row entries, the sales menu after them.
    if (side == LedgerSide::Purchase) {
        addSortMenu(side);
        addSeparator();
    }
    addRowEntries(side);
    addSeparator();
    if (side == LedgerSide::Sales) {
        addSortMenu(side);
        addSeparator();
    }

    m_dateRangeFilter = addAction(QStringLiteral("筛选指定日期"));
    connect(m_dateRangeFilter, &QAction::triggered, this, &DetailListMenu::dateRangeFilterChosen);
    m_printPage = addAction(QStringLiteral("打印本页"));
    connect(m_printPage, &QAction::triggered, this, &DetailListMenu::printPageChosen);
    addSeparator();
    // The sales caption carries seven blanks after the text.
    m_batchDate = addAction(side == LedgerSide::Sales ? QStringLiteral("批量修改日期       ")
                                                      : QStringLiteral("批量修改日期"));
    connect(m_batchDate, &QAction::triggered, this, &DetailListMenu::batchDateChosen);
}

// Fills 显示列 with 全部显示 followed by one entry per column in the layout's showColumnEntries, in that
// list's order. Each entry is stored by column number in m_showColumnActions, which is how
// prepare() and showColumnAction() find it; a column listed twice keeps only its later action in
// the map.
void DetailListMenu::addShowColumnMenu(LedgerSide side)
{
    m_showColumn = addMenu(QStringLiteral("显示列"));
    m_showAllColumns = m_showColumn->addAction(QStringLiteral("全部显示"));
    connect(m_showAllColumns, &QAction::triggered, this, &DetailListMenu::showAllColumnsChosen);
    m_showColumn->addSeparator();
    const DetailListLayout &layout = detailListLayout(side);
    for (const int column : layout.showColumnEntries) {
        QAction *action = m_showColumn->addAction(layout.title(column));
        m_showColumnActions[column] = action;
        // The column is captured by value, so each entry reports its own column number through
        // showColumnChosen.
        connect(action, &QAction::triggered, this, [this, column] { emit showColumnChosen(column); });
    }
}

void DetailListMenu::addSortMenu(LedgerSide side)
{
    QMenu *sortMenu = addMenu(QStringLiteral("排序方式"));
    QMenu *byTime = sortMenu->addMenu(side == LedgerSide::Sales ? QStringLiteral("时间顺序") : QStringLiteral("按时间排序"));
    // The group is the QObject child of the menu; with the Exclusive policy a click on one
    // checkable order unchecks the one checked before.
    m_sortGroup = new QActionGroup(this);
    m_sortGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // This braced list fixes the top-to-bottom order in the submenu, while m_sortActions is keyed
    // by the order value, so lookups go by value, not position.
    for (const ListSortOrder order : {ListSortOrder::Forward, ListSortOrder::Reverse, ListSortOrder::None}) {
        QAction *action = byTime->addAction(AccountSettings::sortOrderName(order));
        action->setCheckable(true);
        m_sortGroup->addAction(action);
        m_sortActions[order] = action;
        connect(action, &QAction::triggered, this, [this, order] { emit sortOrderChosen(order); });
    }
}

void DetailListMenu::addRowEntries(LedgerSide side)
{
    m_deleteRecords = addAction(QStringLiteral("删除数据"));
    connect(m_deleteRecords, &QAction::triggered, this, &DetailListMenu::deleteRecordsChosen);
    m_removeRows = addAction(QStringLiteral("仅删除表项"));
    connect(m_removeRows, &QAction::triggered, this, &DetailListMenu::removeRowsChosen);

    m_batchSelect = addMenu(QStringLiteral("批量选择"));
    m_selectSameParty = m_batchSelect->addAction(QStringLiteral("所有该厂商"));
    connect(m_selectSameParty, &QAction::triggered, this, &DetailListMenu::selectSamePartyChosen);
    m_selectSamePartyItem =
        m_batchSelect->addAction(side == LedgerSide::Sales ? QStringLiteral("仅该厂商物品") : QStringLiteral("仅厂商物品"));
    // The purchase twin of this entry does nothing.
    if (side == LedgerSide::Sales)
        connect(m_selectSamePartyItem, &QAction::triggered, this, &DetailListMenu::selectSamePartyItemChosen);
    m_batchSelect->addSeparator();
    m_invertSelection = m_batchSelect->addAction(QStringLiteral("反选"));
    connect(m_invertSelection, &QAction::triggered, this, &DetailListMenu::invertSelectionChosen);
}

// at() throws std::out_of_range for an order without an entry; Forward, Reverse and None each get
// one in addSortMenu.
QAction *DetailListMenu::sortAction(ListSortOrder order) const
{
    return m_sortActions.at(order);
}

QAction *DetailListMenu::showColumnAction(int column) const
{
    const auto it = m_showColumnActions.find(column);
    // Returns nullptr for any column not in showColumnEntries, which prepare() relies on when it
    // walks every column of the list.
    return it == m_showColumnActions.end() ? nullptr : it->second;
}

void DetailListMenu::checkSortOrder(ListSortOrder order)
{
    // Sets every entry's check state directly in one pass, so only the entry equal to order ends
    // checked.
    for (const auto &[entry, action] : m_sortActions)
        action->setChecked(entry == order);
}

std::optional<ListSortOrder> DetailListMenu::checkedSortOrder() const
{
    // Walks the map in ListSortOrder key order and returns the first checked entry; before any
    // order was checked it yields nullopt, which DetailListPage::startLoad uses to spot a list
    // that has never been loaded.
    for (const auto &[entry, action] : m_sortActions) {
        if (action->isChecked())
            return entry;
    }
    return std::nullopt;
}

void DetailListMenu::prepare(const State &state)
{
    m_deleteRecords->setEnabled(state.hasCurrentRow);
    m_removeRows->setEnabled(state.hasCurrentRow);
    // With 0 or 1 selected rows 批量修改日期 stays disabled; 2 or more enable it.
    m_batchDate->setEnabled(state.selectedRows >= 2);
    m_dateRangeFilter->setEnabled(state.canFilterByDate);
    m_printPage->setEnabled(state.canPrint);

    // An offered column's entry is visible only while that column is hidden, and anyHidden also
    // counts columns that have no entry. Example: columnHidden = {false, true, false} with only
    // column 1 offered shows column 1's entry and the submenu; with all false the submenu itself
    // is hidden.
    bool anyHidden = false;
    for (std::size_t c = 0; c < state.columnHidden.size(); ++c) {
        const bool hidden = state.columnHidden[c];
        anyHidden = anyHidden || hidden;
        if (QAction *entry = showColumnAction(int(c)))
            entry->setVisible(hidden);
    }
    // 全部显示 stays visible whenever the submenu is; the submenu's own action carries the visibility.
    m_showAllColumns->setVisible(true);
    m_showColumn->menuAction()->setVisible(anyHidden);
}
