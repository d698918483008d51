#include "ledgers/ui/detail_list_menu.h"

#include "ledgers/core/detail_list_layout.h"

#include <QActionGroup>

DetailListMenu::DetailListMenu(LedgerSide side, QWidget *parent)
    : QMenu(side == LedgerSide::Sales ? QStringLiteral("销售管理") : QStringLiteral("进货管理"), parent)
{
    m_refresh = addAction(QStringLiteral("刷新"));
    connect(m_refresh, &QAction::triggered, this, &DetailListMenu::refreshChosen);

    QMenu *sortMenu = addMenu(QStringLiteral("排序方式"));
    QMenu *byTime = sortMenu->addMenu(side == LedgerSide::Sales ? QStringLiteral("时间顺序") : QStringLiteral("按时间排序"));
    m_sortGroup = new QActionGroup(this);
    m_sortGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const ListSortOrder order : {ListSortOrder::Forward, ListSortOrder::Reverse, ListSortOrder::None}) {
        QAction *action = byTime->addAction(AccountSettings::sortOrderName(order));
        action->setCheckable(true);
        m_sortGroup->addAction(action);
        m_sortActions[order] = action;
        connect(action, &QAction::triggered, this, [this, order] { emit sortOrderChosen(order); });
    }

    m_fitColumns = addAction(QStringLiteral("列对齐"));
    connect(m_fitColumns, &QAction::triggered, this, &DetailListMenu::fitColumnsChosen);

    m_showColumn = addMenu(QStringLiteral("显示列"));
    const DetailListLayout &layout = detailListLayout(side);
    for (const int column : layout.showColumnEntries) {
        QAction *action = m_showColumn->addAction(layout.title(column));
        m_showColumnActions[column] = action;
        connect(action, &QAction::triggered, this, [this, column] { emit showColumnChosen(column); });
    }
    m_showColumn->addSeparator();
    m_showAllColumns = m_showColumn->addAction(QStringLiteral("全部显示"));
    connect(m_showAllColumns, &QAction::triggered, this, &DetailListMenu::showAllColumnsChosen);

    m_printPage = addAction(QStringLiteral("打印本页"));
    m_printPage->setEnabled(false);
    connect(m_printPage, &QAction::triggered, this, &DetailListMenu::printPageChosen);
}

QAction *DetailListMenu::sortAction(ListSortOrder order) const
{
    return m_sortActions.at(order);
}

QAction *DetailListMenu::showColumnAction(int column) const
{
    const auto it = m_showColumnActions.find(column);
    return it == m_showColumnActions.end() ? nullptr : it->second;
}

void DetailListMenu::checkSortOrder(ListSortOrder order)
{
    for (const auto &[entry, action] : m_sortActions)
        action->setChecked(entry == order);
}

std::optional<ListSortOrder> DetailListMenu::checkedSortOrder() const
{
    for (const auto &[entry, action] : m_sortActions) {
        if (action->isChecked())
            return entry;
    }
    return std::nullopt;
}
