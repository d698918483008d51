#pragma once

#include "common/store/ledger_side.h"
#include "ledgers/core/directory_categories.h"
#include "ledgers/core/drag_scroll.h"
#include "ledgers/ui/directories_context.h"
#include "ledgers/ui/list_job_order.h"

#include <QObject>

#include <functional>

class DirectoryMenu;
class DirectorySearchBox;
class ListView;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class RowStoreModel;
struct ColumnContent;
struct DirectoryLoadResult;

// The three hidden category lists beside each directory list.
enum class DirectoryCategory { Parties, Items, Contacts };

// One directory list with its controls on its page of the main tab: the group box (分组框_进货商
// / 分组框_销售商), the search above the list, the list itself (超级列表框_进货目录 /
// 超级列表框_销售目录) over its RowStoreModel, the buttons that add a party and an order (whose
// clicks the features owning those panels connect), the party-count label, the hidden category
// combos and the pop-up menu. The supplier and the customer directory are two objects of this
// class; where their behaviour differs the side decides.
//
// Other features read the list's rows through model()->rows() (DirectoryListLayout) and the
// categories through categories() and categoryCombo(); categoriesChanged() tells them when those
// change.
//
// Loads run their table work on the frame's job runner under the busy lock; an operation asked
// for while one of this list's loads is on its way waits for it.
//
// Thread rules: UI thread only.
class DirectoryPage : public QObject {
    Q_OBJECT

public:
    DirectoryPage(LedgerSide side, const DirectoriesContext &context, QObject *parent = nullptr);

    // 打印本页 and 导出到EXCEL of the pop-up menu, carried out by the printing and the spreadsheet
    // export; each entry is disabled while its hook is unset.
    std::function<void()> printPageRequested;
    std::function<void()> exportRequested;

    LedgerSide side() const { return m_side; }
    QGroupBox *group() const { return m_group; }
    ListView *list() const { return m_list; }
    RowStoreModel *model() const { return m_model; }
    DirectorySearchBox *search() const { return m_search; }
    QPushButton *addPartyButton() const { return m_addParty; }
    QPushButton *addOrderButton() const { return m_addOrder; }
    QLabel *partyCountLabel() const { return m_partyCount; }
    QComboBox *categoryCombo(DirectoryCategory category) const;
    const DirectoryCategories &categories() const { return m_categories; }
    DirectoryMenu *menu() const { return m_menu; }

    // Fills the list with every record of its table, then rebuilds the categories. Without
    // `force` nothing happens when the list already holds as many rows as the table holds records.
    void load(bool force);
    // 刷新: a forced load.
    void refresh();
    // Rebuilds the category combos and the party count from the list's rows. The supplier side
    // always reports it in the status bar; the customer side only with `showProgress`.
    void refreshCategories(bool showProgress);

    // The row the views and menu entries act on: the current row when it is selected, else the
    // first selected row; -1 without a selected row.
    int currentRow() const;

    // From now on a left press on a cell of the list starts a drag-to-scroll (DragScroll); before
    // this call a press only does what the list itself does.
    void registerDragScroll() { m_dragScrollRegistered = true; }
    const DragScroll &dragScroll() const { return m_dragScroll; }

signals:
    // Every load that got past the force check ends with this.
    void loadFinished(bool complete);
    void categoriesChanged();
    // Enter on the list or a double click on a row: the records of that entry are asked for.
    void entryRecordsRequested(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct LoadedDirectory;

    void buildControls(QWidget *page);
    void startLoad(bool force);
    void finishLoad(LoadedDirectory loaded);
    void applyCategories(const DirectoryCategories &categories, bool report);
    void showMenu(const QPoint &pos);
    // The drag-to-scroll's share of the viewport's mouse events; true swallows the event.
    bool handleDragScroll(QEvent *event);

    const LedgerSide m_side;
    DirectoriesContext m_context;
    ListJobOrder m_order;

    QGroupBox *m_group = nullptr;
    ListView *m_list = nullptr;
    // The list's viewport, kept from when its events began to be watched: the filter also sees
    // its events while the list is being destroyed, when the list can no longer be asked for it.
    QWidget *m_listViewport = nullptr;
    RowStoreModel *m_model = nullptr;
    DirectorySearchBox *m_search = nullptr;
    QPushButton *m_addParty = nullptr;
    QPushButton *m_addOrder = nullptr;
    QLabel *m_partyCount = nullptr;
    QComboBox *m_partyCombo = nullptr;
    QComboBox *m_itemCombo = nullptr;
    QComboBox *m_contactCombo = nullptr;
    DirectoryMenu *m_menu = nullptr;
    DirectoryCategories m_categories;
    bool m_dragScrollRegistered = false;
    DragScroll m_dragScroll;
};
