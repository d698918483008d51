#include "ledgers/ui/directory_menu.h"

DirectoryMenu::DirectoryMenu(LedgerSide side, QWidget *parent)
    : QMenu(side == LedgerSide::Sales ? QStringLiteral("销售商") : QStringLiteral("进货商"), parent)
{
    setObjectName(title());
    m_refresh = addAction(QStringLiteral("刷新"));
    connect(m_refresh, &QAction::triggered, this, &DirectoryMenu::refreshChosen);

    addSeparator();
    m_showItems = addMenu(QStringLiteral("显示项"));
    m_partyRecords = m_showItems->addAction(QStringLiteral("显示该厂商的所有数据"));
    m_contactRecords = m_showItems->addAction(QStringLiteral("显示该联系方式的所有数据"));
    connect(m_partyRecords, &QAction::triggered, this, &DirectoryMenu::partyRecordsChosen);
    connect(m_contactRecords, &QAction::triggered, this, &DirectoryMenu::contactRecordsChosen);
    addSeparator();
}

void DirectoryMenu::enableRowEntries(bool hasSelectedRow)
{
    m_showItems->menuAction()->setEnabled(hasSelectedRow);
}
