#pragma once

#include "common/store/ledger_side.h"
#include "common/store/table_catalog.h"

#include <QRect>
#include <QSize>
#include <QStringView>

// How the quantity enters an order's amount (物品总额 = quantity x unit price).
enum class AmountQuantity {
    WholePart,  // the quantity's whole part: a sales quantity of 12.5 bills 12
    FullNumber, // the quantity as typed: a purchase quantity of 2.5 bills 2.5
};

// Where the order panel of each side differs from its twin. The panels share one implementation;
// every branch between them reads one of these facts.
struct OrderSideRules {
    LedgerSide side = LedgerSide::Sales;
    TableId detailTable = TableId::SalesDetail;       // where an order is appended
    TableId directoryTable = TableId::SalesDirectory; // the table behind the directory list
    QStringView recordKind;                           // 读取方式 of the appended record

    // --- opening ---
    // The directory list is reloaded from its table before the panel opens when its row count
    // differs from the table's record count (sales). The purchase panel takes the list as it is,
    // a search result included.
    bool reloadsStaleDirectory = false;
    // The party choices replace the combo's items (sales: a copy of the customer category
    // combo) or are appended where missing (purchase: column 0 of the directory list).
    bool replacesPartyChoices = false;
    // The party choices are filled before the panel shows (sales) or after it shows with today's
    // date (purchase).
    bool fillsChoicesBeforeShowing = false;
    // The typing filter's list is hidden at every opening (sales) or left as it was (purchase).
    bool hidesFilterListOnOpen = false;
    QSize panelSize;

    // --- the fill cascade ---
    bool showsItemChoiceHint = false;
    // The size-35 edit takes the focus, emptied, when a price step finds a single price (sales).
    bool focusesFirstCommonSizeAfterSinglePrice = false;
    // The quantity edit takes the focus after every contact step (purchase).
    bool focusesQuantityAfterContacts = false;
    // The unit step writes the amount: always (sales), or once a quantity is typed (purchase),
    // so that a price chosen after the quantity is billed.
    bool unitStepNeedsQuantityForAmount = false;

    // --- amount and confirmation ---
    AmountQuantity amountQuantity = AmountQuantity::WholePart;
    // The confirmation recomputes the amount before its checks (sales); the purchase amount is
    // stored as the edit holds it, a typed one included.
    bool recomputesAmountAtConfirmation = false;
    // An amount of exactly "0" is refused with "请将信息填写完整！" (sales).
    bool refusesZeroAmount = false;

    // --- adding ---
    // The main tab is held from the directory check to the end of the add (sales); the purchase
    // confirmation holds nothing.
    bool holdsMainTabWhileAdding = false;
    // Status texts during the check and the add, and a progress bar over the directory rows.
    bool reportsAddProgress = false;
    // While the panel is hidden for the check, the focus rests on the detail list (sales) or on
    // the main window (purchase).
    bool focusesDetailListWhileChecking = false;
    // After an add the column fitting runs besides the totals (purchase).
    bool fitsColumnsAfterAdd = false;
    // The remark survives an add and a cancel (sales) or is emptied with the rest (purchase).
    bool keepsRemark = false;
};

const OrderSideRules &orderSideRules(LedgerSide side);

// Where an opening places the panel, in the coordinates of the main window: the sales panel at
// the left edge of the sales list's group box plus 32, top 110, at its full size; the purchase
// panel at 430, 100, keeping its present height.
QRect orderPanelGeometry(const OrderSideRules &rules, int detailGroupLeft, const QRect &current);
