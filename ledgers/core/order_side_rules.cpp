/*
 * Holds the two fixed rule sets that tell the shared order panel how sales and purchase differ.
 * Each set is built once by its factory and handed out by reference from orderSideRules.
 * orderPanelGeometry reads the side from a rule set to place the panel. For the sales panel it
 * uses the list's group box; for the purchase panel it keeps the panel's current size.
 */
#include "ledgers/core/order_side_rules.h"

namespace {

OrderSideRules makeSalesRules()
{
    OrderSideRules rules;
    rules.side = LedgerSide::Sales;
    rules.detailTable = TableId::SalesDetail;
    rules.directoryTable = TableId::SalesDirectory;
    rules.recordKind = record_kinds::Sales;
    rules.reloadsStaleDirectory = true;
    rules.replacesPartyChoices = true;
    rules.fillsChoicesBeforeShowing = true;
    rules.hidesFilterListOnOpen = true;
    rules.panelSize = QSize(704, 480);
    rules.showsItemChoiceHint = true;
    rules.focusesFirstCommonSizeAfterSinglePrice = true;
    rules.focusesQuantityAfterContacts = false;
    rules.unitStepNeedsQuantityForAmount = false;
    // Sales bills only the whole part of the quantity and recomputes the amount at confirmation;
    // purchase bills the quantity as typed and keeps the amount as typed.
    rules.amountQuantity = AmountQuantity::WholePart;
    rules.recomputesAmountAtConfirmation = true;
    rules.refusesZeroAmount = true;
    rules.holdsMainTabWhileAdding = true;
    rules.reportsAddProgress = true;
    rules.focusesDetailListWhileChecking = true;
    rules.fitsColumnsAfterAdd = false;
    rules.keepsRemark = true;
    return rules;
}

OrderSideRules makePurchaseRules()
{
    OrderSideRules rules;
    rules.side = LedgerSide::Purchase;
    rules.detailTable = TableId::PurchaseDetail;
    rules.directoryTable = TableId::PurchaseDirectory;
    rules.recordKind = record_kinds::Purchase;
    rules.reloadsStaleDirectory = false;
    rules.replacesPartyChoices = false;
    rules.fillsChoicesBeforeShowing = false;
    rules.hidesFilterListOnOpen = false;
    rules.panelSize = QSize(320, 456);
    rules.showsItemChoiceHint = false;
    rules.focusesFirstCommonSizeAfterSinglePrice = false;
    rules.focusesQuantityAfterContacts = true;
    rules.unitStepNeedsQuantityForAmount = true;
    rules.amountQuantity = AmountQuantity::FullNumber;
    rules.recomputesAmountAtConfirmation = false;
    rules.refusesZeroAmount = false;
    rules.holdsMainTabWhileAdding = false;
    rules.reportsAddProgress = false;
    rules.focusesDetailListWhileChecking = false;
    rules.fitsColumnsAfterAdd = true;
    rules.keepsRemark = false;
    return rules;
}

} // namespace

const OrderSideRules &orderSideRules(LedgerSide side)
{
    // Both are built on the first call, and the references returned stay valid until the program
    // ends.
    static const OrderSideRules sales = makeSalesRules();
    static const OrderSideRules purchase = makePurchaseRules();
    // Any side other than Sales gets the purchase rules.
    return side == LedgerSide::Sales ? sales : purchase;
}

QRect orderPanelGeometry(const OrderSideRules &rules, int detailGroupLeft, const QRect &current)
{
    // Sales: 32 to the right of the group box's left edge, at top 110, with the fixed panel size
    // from the rules.
    if (rules.side == LedgerSide::Sales)
        return QRect(detailGroupLeft + 32, 110, rules.panelSize.width(), rules.panelSize.height());
    // Purchase: fixed at 430, 100, keeping the current width and height.
    return QRect(430, 100, current.width(), current.height());
}
