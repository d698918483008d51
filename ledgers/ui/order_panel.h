#pragma once

#include "common/store/ledger_side.h"
#include "common/ui/busy_lock.h"
#include "ledgers/core/order_cascade.h"
#include "ledgers/core/order_form.h"
#include "ledgers/core/order_side_rules.h"
#include "ledgers/ui/order_panel_context.h"

#include <QFrame>

#include <functional>
#include <optional>

class PartyTypingFilter;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class SizeEditGrid;
struct OrderAppendResult;

// The floating order panel of one ledger side: 外形框_添加销售单 (704 x 480, with the 37 size edits)
// or 外形框_添加进货单 (320 x 456). Both sides share this implementation; where they differ, the
// side's OrderSideRules decide.
//
// The party, item, price, unit and contact are chosen in a cascade from the rows of the side's
// directory list as it is shown; a confirmation checks the form, requires the five values to be
// one directory entry, and appends the order to the detail table (on the job runner, as one of
// the detail list's jobs) and its row to the detail list.
//
// Thread rules: UI thread only.
class OrderPanel : public QFrame {
    Q_OBJECT

public:
    OrderPanel(LedgerSide side, const OrderPanelContext &context);
    ~OrderPanel() override;

    LedgerSide side() const { return m_rules.side; }
    const OrderSideRules &rules() const { return m_rules; }

    // OpenSalesOrderPanel / OpenPurchaseOrderPanel. The sales panel first reloads a directory
    // list whose row count differs from its table's record count. `opened` runs once the panel
    // shows. Nothing while an add of this panel is on its way.
    void open(std::function<void()> opened = {});
    // ShowSalesOrderPanel(presetParty); for the purchase panel its opening steps (no preset).
    void showPanel(const QString &presetParty = QString());
    // AddSalesOrder / AddPurchaseOrder.
    void confirm();
    // CloseSalesOrderPanel / ClosePurchaseOrderPanel: hides the panel and clears the form.
    void closePanel();
    // ClearSalesOrderForm; for the purchase panel the clearing part of its close (remark too).
    void clearForm();
    // AddSalesOrderFromDirectory / AddPurchaseOrderFromDirectory: opens the panel with the
    // selected directory row's values chosen as far as the cascade leaves a choice.
    void addFromDirectory();

    // The steps of the fill cascade (Fill…OrderItems, …FromText, …Prices, …Units, …Contacts).
    void fillItems();
    void fillItemsFromText();
    void fillPrices();
    void fillUnits();
    void fillContacts();

    // An add of this panel is on its way (its record is being appended).
    bool isAdding() const { return m_adding; }

    // The current form, as a confirmation reads it.
    OrderForm form() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class FillOrigin { Choice, TypedText };

    void buildControls();
    QLineEdit *addEdit(QWidget *parent, const QString &name, const QRect &place, int fieldWidth = 0);
    QComboBox *addCombo(QWidget *parent, const QString &name, const QRect &place, bool editable);
    void addCaption(QWidget *parent, const QString &text, int top);
    int fieldWidth(QStringView field) const;
    void connectControls();

    const RowStore &directoryRows() const;
    QStringList partyChoices() const;
    void fillPartyChoices();
    void placePanel();

    void runFill(CascadeStep first, FillOrigin origin);
    QComboBox *comboOf(CascadeStep step) const;
    void setComboItems(QComboBox *combo, const QStringList &items, int selected);
    void emptyLowerCombos();
    void writeItemChoiceHint();
    void recomputeAmount();
    QLineEdit *arrowKeyEdit() const;
    // Up or Down in the arrow-key edit: drives the filter list, or steps the item combo.
    bool driveWithArrow(int key);
    // Selects the first item equal to `text`, or none when no item is.
    void selectItemText(QComboBox *combo, const QString &text);
    void preselect(const DirectoryEntryKey &remembered);

    // Appends the checked order on the job runner; finishAdd() follows on the UI thread.
    void startAppend(const OrderForm &form, QDate date, BusyLock::Holder hold);
    void finishAdd(const std::optional<OrderAppendResult> &outcome, BusyLock::Holder &hold);
    void reopenAfterRefusal();
    void message(QStringView text);

    const OrderSideRules &m_rules;
    OrderPanelContext m_context;
    QString m_word; // 销售单 / 进货单

    QGroupBox *m_group = nullptr;
    QLabel *m_dragHandle = nullptr;
    QLineEdit *m_year = nullptr;
    QLineEdit *m_month = nullptr;
    QLineEdit *m_day = nullptr;
    QComboBox *m_party = nullptr;
    QComboBox *m_item = nullptr;
    QComboBox *m_price = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_amount = nullptr;
    QComboBox *m_unit = nullptr;
    QLineEdit *m_invoice = nullptr;
    QComboBox *m_contact = nullptr;
    QLineEdit *m_remark = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QListWidget *m_filterList = nullptr;
    QTimer *m_filterTimer = nullptr;
    PartyTypingFilter *m_filter = nullptr;
    // Sales only.
    QLabel *m_itemHint = nullptr;
    QLabel *m_assistLabel = nullptr;
    SizeEditGrid *m_sizes = nullptr;

    bool m_adding = false;
};
