/*
 * Builds a directory's pop-up menu in its fixed order, with the side choosing the titles and the
 * blank-party entries. prepare enables the entries that need a selected row or an installed
 * feature.
 */
#include "ledgers/ui/directory_menu.h"

#include "ledgers/core/directory_entry_texts.h"

namespace texts = directory_entry_texts;

DirectoryMenu::DirectoryMenu(LedgerSide side, QWidget *parent)
    : QMenu(side == LedgerSide::Sales ? QStringLiteral("销售商") : QStringLiteral("进货商"), parent)
{
    const bool sales = side == LedgerSide::Sales;
    setObjectName(title());
    m_refresh = addAction(QStringLiteral("刷新"));
    // Only 刷新 and the two 显示项 entries are wired to this menu's signals; owners connect to the
    // other actions through the accessors.
    connect(m_refresh, &QAction::triggered, this, &DirectoryMenu::refreshChosen);
    m_addParty = addAction(sales ? QStringLiteral("添加销售商") : QStringLiteral("添加进货商"));
    m_addOrder = addAction(sales ? QStringLiteral("添加销售单") : QStringLiteral("添加进货单"));
    m_deleteEntry = addAction(texts::blankDeleteEntry());
    addSeparator();

    m_modify = addAction(QStringLiteral("修改"));
    m_merge = addAction(texts::mergeMenuEntry());
    // Only the sales menu gets the sub-menu. On the supplier side blankMenu and showBlankAction
    // stay null, and deleteBlankAction is a top-level entry.
    if (sales) {
        m_blank = addMenu(texts::blankMenu());
        m_showBlank = m_blank->addAction(texts::blankShowEntry());
        m_deleteBlank = m_blank->addAction(texts::blankDeleteEntry());
    } else {
        m_deleteBlank = addAction(texts::blankSupplierEntry());
    }
    addSeparator();

    m_showItems = addMenu(QStringLiteral("显示项"));
    m_partyRecords = m_showItems->addAction(QStringLiteral("显示该厂商的所有数据"));
    m_contactRecords = m_showItems->addAction(QStringLiteral("显示该联系方式的所有数据"));
    connect(m_partyRecords, &QAction::triggered, this, &DirectoryMenu::partyRecordsChosen);
    connect(m_contactRecords, &QAction::triggered, this, &DirectoryMenu::contactRecordsChosen);
    addSeparator();

    m_printPage = addAction(QStringLiteral("打印本页"));
    m_export = addAction(QStringLiteral("导出到EXCEL"));
    // With a default State, every gated entry starts disabled until the owner calls prepare.
    prepare({});
}

void DirectoryMenu::prepare(const State &state)
{
    // Disabling the 显示项 menu's action disables its whole sub-menu.
    for (QAction *entry : {m_deleteEntry, m_modify, m_merge, m_showItems->menuAction()})
        entry->setEnabled(state.hasSelectedRow);
    m_printPage->setEnabled(state.canPrint);
    m_export->setEnabled(state.canExport);
}
