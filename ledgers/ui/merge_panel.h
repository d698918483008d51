#pragma once

#include "common/store/ledger_side.h"

#include <QFrame>

class ListView;
class QLabel;
class QPushButton;
class RowStore;
class RowStoreModel;

// The floating merge panel of one directory: 外形框_销售商数据迁移 or 外形框_进货商数据迁移, a child of
// the main window, hidden until opened. It shows the MergedCode (the entry that goes away) and
// the TargetCode (the entry that stays, picked in its list of the whole directory), and OK and
// cancel buttons. It is dragged by its prompt label. The DirectoryMerger of its side acts on it.
//
// Thread rules: UI thread only.
class MergePanel : public QFrame {
    Q_OBJECT

public:
    MergePanel(LedgerSide side, QWidget *window);

    QLabel *mergedCodeLabel() const { return m_mergedCode; }
    QLabel *targetCodeLabel() const { return m_targetCode; }
    ListView *list() const { return m_list; }
    RowStoreModel *model() const { return m_model; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The merge list shows a copy of `rows` (DirectoryListLayout), columns fitted.
    void showRows(const RowStore &rows);
    void clearRows();

signals:
    // The merge list's current row changed to `row`.
    void targetRowChanged(int row);

private:
    QLabel *m_mergedCode = nullptr;
    QLabel *m_prompt = nullptr;
    QLabel *m_targetCode = nullptr;
    ListView *m_list = nullptr;
    RowStoreModel *m_model = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
