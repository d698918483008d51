#pragma once

#include "common/store/ledger_side.h"

#include <QObject>

class ListView;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

// The search above a directory list: the edit (编辑框_销售商_高级搜索 / 编辑框_进货商_高级搜索), the
// picture at its right end, and the hit list (列表框_..._高级搜索) that drops down over the upper
// part of the directory list while the edit holds text. Every change of the text, also one the
// program makes, searches the list's rows (not the table) and lists the hits; Up and Down in the
// edit move through them, Enter or a click chooses one, which selects and reveals its row.
//
// Thread rules: UI thread only.
class DirectorySearchBox : public QObject {
    Q_OBJECT

public:
    // The controls are made children of `group`; `directory` is the list searched.
    DirectorySearchBox(LedgerSide side, ListView *directory, QWidget *group);

    QLineEdit *edit() const { return m_edit; }
    QLabel *picture() const { return m_picture; }
    QListWidget *hitList() const { return m_hits; }

    // The edit's text changed: hides the hit list when it is empty, else shows the hits.
    void updateSearch();
    // Refills the hit list from the directory's rows.
    void search();
    // A key pressed in the edit (Qt::Key); the edit still gets the key afterwards.
    void handleKey(int key);
    // Chooses the selected hit: selects its directory row, scrolls to it, empties the edit and
    // gives the list the focus. Without a selected hit nothing happens.
    void pickHit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeHits();

    ListView *m_directory = nullptr;
    QLineEdit *m_edit = nullptr;
    QLabel *m_picture = nullptr;
    QListWidget *m_hits = nullptr;
};
