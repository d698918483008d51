#pragma once

#include "common/store/ledger_side.h"

#include <QMenu>

class QAction;

// The pop-up menu of a directory list, titled after its parties (销售商 / 进货商), with the
// entries that the lists and the views of one party's records own: 刷新 at the top and, between
// two separators, the sub-menu 显示项 with 显示该厂商的所有数据 and 显示该联系方式的所有数据, which
// needs a selected row. Other features insert their entries around these.
class DirectoryMenu : public QMenu {
    Q_OBJECT

public:
    DirectoryMenu(LedgerSide side, QWidget *parent);

    QAction *refreshAction() const { return m_refresh; }
    QMenu *showItemsMenu() const { return m_showItems; }
    QAction *partyRecordsAction() const { return m_partyRecords; }
    QAction *contactRecordsAction() const { return m_contactRecords; }

    // Enables the entries that act on the selected row, or greys them without one.
    void enableRowEntries(bool hasSelectedRow);

signals:
    void refreshChosen();
    void partyRecordsChosen();
    void contactRecordsChosen();

private:
    QAction *m_refresh = nullptr;
    QMenu *m_showItems = nullptr;
    QAction *m_partyRecords = nullptr;
    QAction *m_contactRecords = nullptr;
};
