#pragma once

#include "common/store/ledger_side.h"

#include <QMenu>

class QAction;

// The pop-up menu of a directory list, titled after its parties (销售商 / 进货商), with every entry
// in the menu's own order:
//   刷新, 添加销售商, 添加销售单, 删除 | 修改, 合并数据（数据迁移）, 空白销售商 (查看, 删除) |
//   显示项 (显示该厂商的所有数据, 显示该联系方式的所有数据) | 打印本页, 导出到EXCEL
// The supplier menu reads 添加进货商 and 添加进货单 and has the single entry 删除空白进货商 in
// place of the sub-menu 空白销售商. The menu only holds the entries; the features that own them
// connect to their actions, and prepare() sets what is enabled before the menu pops up.
class DirectoryMenu : public QMenu {
    Q_OBJECT

public:
    DirectoryMenu(LedgerSide side, QWidget *parent);

    QAction *refreshAction() const { return m_refresh; }
    QAction *addPartyAction() const { return m_addParty; }
    QAction *addOrderAction() const { return m_addOrder; }
    QAction *deleteEntryAction() const { return m_deleteEntry; }
    QAction *modifyAction() const { return m_modify; }
    QAction *mergeAction() const { return m_merge; }
    // The customer menu's sub-menu 空白销售商; nullptr in the supplier menu.
    QMenu *blankMenu() const { return m_blank; }
    // 查看 of 空白销售商; nullptr in the supplier menu.
    QAction *showBlankAction() const { return m_showBlank; }
    // 删除 of 空白销售商, or 删除空白进货商.
    QAction *deleteBlankAction() const { return m_deleteBlank; }
    QMenu *showItemsMenu() const { return m_showItems; }
    QAction *partyRecordsAction() const { return m_partyRecords; }
    QAction *contactRecordsAction() const { return m_contactRecords; }
    QAction *printPageAction() const { return m_printPage; }
    QAction *exportAction() const { return m_export; }

    struct State {
        bool hasSelectedRow = false;
        bool canPrint = false;  // printing is installed
        bool canExport = false; // the spreadsheet export is installed
    };
    // 删除, 修改, 合并数据（数据迁移） and 显示项 need a selected row; 打印本页 and 导出到EXCEL the
    // features that carry them out.
    void prepare(const State &state);

signals:
    void refreshChosen();
    void partyRecordsChosen();
    void contactRecordsChosen();

private:
    QAction *m_refresh = nullptr;
    QAction *m_addParty = nullptr;
    QAction *m_addOrder = nullptr;
    QAction *m_deleteEntry = nullptr;
    QAction *m_modify = nullptr;
    QAction *m_merge = nullptr;
    QMenu *m_blank = nullptr;
    QAction *m_showBlank = nullptr;
    QAction *m_deleteBlank = nullptr;
    QMenu *m_showItems = nullptr;
    QAction *m_partyRecords = nullptr;
    QAction *m_contactRecords = nullptr;
    QAction *m_printPage = nullptr;
    QAction *m_export = nullptr;
};
