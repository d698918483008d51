#include "ledgers/ui/order_panel.h"

#include "common/store/account.h"
#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/panel_drag.h"
#include "common/ui/pressable_label.h"
#include "common/ui/prompter.h"
#include "common/ui/status_reporter.h"
#include "ledgers/core/order_amount.h"
#include "ledgers/core/order_checks.h"
#include "ledgers/core/order_record.h"
#include "ledgers/core/order_texts.h"
#include "ledgers/core/size_entry.h"
#include "ledgers/ui/detail_list_page.h"
#include "ledgers/ui/field_width_validator.h"
#include "ledgers/ui/party_typing_filter.h"
#include "ledgers/ui/size_edit_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Design geometry of the controls, relative to the order group box (分组框_销售单 / 分组框_进货单).
struct PanelDesign {
    QRect group;
    int dragHandleWidth;
    int partyTop, itemTop, priceTop, quantityTop, amountTop, unitTop, invoiceTop, contactTop, remarkTop;
    QRect confirm, cancel;
    QRect filterList; // sales: in the group box; purchase: in the panel
};

const PanelDesign &designOf(LedgerSide side)
{
    static const PanelDesign sales{QRect(16, 16, 672, 448), 480, 80, 112, 176, 208, 240, 272, 304, 336, 368,
                                   QRect(16, 400, 80, 32), QRect(192, 400, 80, 32), QRect(80, 99, 192, 136)};
    static const PanelDesign purchase{QRect(16, 16, 288, 424), 264, 80, 112, 144, 176, 208, 240, 272, 304, 336,
                                      QRect(16, 376, 88, 32), QRect(182, 376, 88, 32), QRect(96, 115, 192, 133)};
    return side == LedgerSide::Sales ? sales : purchase;
}

// The fields start where their captions end: five CJK characters and a full-width colon
// ("厂商地址：") need 60 pixels in the ledger's font, from 16.
constexpr int FieldLeft = 80;
constexpr QSize FieldSize(192, 20);

// The date row: the caption "送货时间：          年        月        日" lies behind the three date
// edits, which sit in its runs of blanks, so that 年, 月 and 日 follow their numbers. Blanks of a
// proportional font are narrow: the caption's letter spacing is widened until every run holds its
// edit, and the edits are placed over the runs as the caption's font measures them.
void layOutDateRow(QLabel *caption, const std::array<QLineEdit *, 3> &edits)
{
    constexpr int Margin = 2;                       // between an edit and the characters beside it
    constexpr std::array<int, 3> Digits = {4, 2, 2}; // year, month, day
    const QString text = caption->text();
    // The runs of blanks, as [first, end) character positions.
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != u' ') {
            ++i;
            continue;
        }
        const qsizetype first = i;
        while (i < text.size() && text[i] == u' ')
            ++i;
        runs.emplace_back(first, i);
    }
    if (runs.size() != edits.size())
        return;

    // Qt's text layout ignores a font's word spacing between CJK characters, so the blanks are
    // widened by letter spacing, which every character gets (the edits' digits need more room than
    // the caption's blanks give in the skin font).
    QFont font = caption->font();
    const QFontMetricsF plain(font);
    qreal spacing = 0;
    for (std::size_t e = 0; e < edits.size(); ++e) {
        // What the edit needs: its digits and its frame, padding and text margins.
        const qreal needed = plain.horizontalAdvance(QString(Digits[e], u'0')) + 16 + 2 * Margin;
        const qsizetype count = runs[e].second - runs[e].first;
        const qreal blanks = plain.horizontalAdvance(text.mid(runs[e].first, count));
        // Each of the run's blanks gains one spacing.
        spacing = std::max(spacing, (needed - blanks) / qreal(count));
    }
    font.setLetterSpacing(QFont::AbsoluteSpacing, std::ceil(std::max<qreal>(spacing, 0)));
    caption->setFont(font);

    const QFontMetrics metrics(font);
    // Where the character at `position` starts.
    const auto endOf = [&](qsizetype position) {
        return metrics.horizontalAdvance(text.left(position + 1)) - metrics.horizontalAdvance(text.mid(position, 1));
    };
    const QRect row = caption->geometry();
    caption->resize(std::max(metrics.horizontalAdvance(text) + 2, row.width()), row.height());
    for (std::size_t e = 0; e < edits.size(); ++e) {
        const int left = metrics.horizontalAdvance(text.left(runs[e].first)) + Margin;
        const int right = endOf(runs[e].second) - Margin;
        edits[e]->setGeometry(row.x() + left, row.y() + (row.height() - 20) / 2, right - left, 20);
    }
}

QRect fieldAt(int top)
{
    return QRect(QPoint(FieldLeft, top), FieldSize);
}

const RowStore &emptyDirectory()
{
    static const RowStore rows(directory_columns::Count);
    return rows;
}

// The directory row the user has selected: the current row when it is selected, else the first
// selected one; -1 for none.
int selectedRow(const ListView *list)
{
    if (!list || !list->selectionModel())
        return -1;
    const QItemSelectionModel *selection = list->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

bool isEnter(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

OrderPanel::OrderPanel(LedgerSide side, const OrderPanelContext &context)
    : QFrame(context.window)
    , m_rules(orderSideRules(side))
    , m_context(context)
    , m_word(order_texts::orderWord(side))
{
    Q_ASSERT(context.window && context.prompter && context.busyLock && context.status && context.detailList);
    buildControls();
    connectControls();
    hide();
}

OrderPanel::~OrderPanel()
{
    // The controls are destroyed after this body, and a dying edit or combo still sends events
    // (the focus leaves it). None of them may reach a handler of this half-destroyed panel.
    m_filter->detach();
    for (QObject *child : findChildren<QObject *>())
        child->removeEventFilter(this);
}

// --- controls --------------------------------------------------------------------------------

int OrderPanel::fieldWidth(QStringView field) const
{
    const TableLayout &layout = tableLayout(m_rules.detailTable);
    const int index = layout.fieldIndex(field);
    return index < 0 ? 0 : int(layout.fields[std::size_t(index)].width);
}

QLineEdit *OrderPanel::addEdit(QWidget *parent, const QString &name, const QRect &place, int width)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(place);
    if (width > 0)
        edit->setValidator(new FieldWidthValidator(width, edit));
    return edit;
}

QComboBox *OrderPanel::addCombo(QWidget *parent, const QString &name, const QRect &place, bool editable)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setGeometry(place);
    combo->setEditable(editable);
    if (editable) {
        // Typed names are filtered by the panel, never completed or added as items.
        combo->setCompleter(nullptr);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setValidator(new FieldWidthValidator(fieldWidth(fields::Party), combo));
    }
    return combo;
}

void OrderPanel::addCaption(QWidget *parent, const QString &text, int top)
{
    auto *caption = new QLabel(text, parent);
    caption->setGeometry(16, top, FieldLeft - 16, FieldSize.height());
}

void OrderPanel::buildControls()
{
    const PanelDesign &design = designOf(m_rules.side);
    const bool sales = m_rules.side == LedgerSide::Sales;
    setObjectName(u"外形框_添加"_s + m_word);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    resize(m_rules.panelSize);

    m_group = new QGroupBox(m_word, this);
    m_group->setObjectName(u"分组框_"_s + m_word);
    m_group->setGeometry(design.group);

    m_dragHandle = new QLabel(QStringLiteral("鼠标移动至此处可移动窗口"), m_group);
    m_dragHandle->setObjectName(u"标签_添加"_s + m_word + u"_移动控件"_s);
    m_dragHandle->setGeometry(16, 16, design.dragHandleWidth, 24);
    m_dragHandle->setCursor(Qt::SizeAllCursor);

    // The frame of the date edits lies behind them.
    auto *dateFrame = new QLabel(QStringLiteral("送货时间：          年        月        日"), m_group);
    dateFrame->setObjectName(u"标签_"_s + m_word + u"_进货时间"_s);
    dateFrame->setGeometry(16, 48, 264, 24);
    const QString prefix = u"_"_s + m_word + u"_"_s;
    m_year = addEdit(m_group, u"编辑框"_s + prefix + u"年份"_s, QRect(72, 48, 64, 20));
    m_month = addEdit(m_group, u"编辑框"_s + prefix + u"月份"_s, QRect(152, 48, 40, 20));
    m_day = addEdit(m_group, u"编辑框"_s + prefix + u"日期"_s, QRect(208, 48, 40, 20));
    layOutDateRow(dateFrame, {m_year, m_month, m_day});

    addCaption(m_group, QStringLiteral("厂商地址："), design.partyTop);
    m_party = addCombo(m_group, u"组合框"_s + prefix + u"厂商地址"_s, fieldAt(design.partyTop), true);
    addCaption(m_group, QStringLiteral("配送物品："), design.itemTop);
    m_item = addCombo(m_group, u"组合框"_s + prefix + u"配送物品"_s, fieldAt(design.itemTop), false);
    if (sales) {
        m_itemHint = new QLabel(m_group);
        m_itemHint->setObjectName(QStringLiteral("标签_销售单_配送物品提示"));
        m_itemHint->setGeometry(16, 144, 256, 24);
    }
    addCaption(m_group, QStringLiteral("物品单价："), design.priceTop);
    m_price = addCombo(m_group, u"组合框"_s + prefix + u"物品单价"_s, fieldAt(design.priceTop), false);
    addCaption(m_group, QStringLiteral("物品数量："), design.quantityTop);
    m_quantity = addEdit(m_group, u"编辑框"_s + prefix + u"物品数量"_s, fieldAt(design.quantityTop),
                         fieldWidth(fields::Quantity));
    addCaption(m_group, QStringLiteral("物品总额："), design.amountTop);
    m_amount = addEdit(m_group, u"编辑框"_s + prefix + u"物品总额"_s, fieldAt(design.amountTop),
                       fieldWidth(fields::Amount));
    addCaption(m_group, QStringLiteral("物品单位："), design.unitTop);
    m_unit = addCombo(m_group, u"组合框"_s + prefix + u"物品单位"_s, fieldAt(design.unitTop), false);
    addCaption(m_group, QStringLiteral("发票单号："), design.invoiceTop);
    m_invoice = addEdit(m_group, u"编辑框"_s + prefix + u"发票单号"_s, fieldAt(design.invoiceTop),
                        fieldWidth(fields::InvoiceNumber));
    addCaption(m_group, QStringLiteral("联系方式："), design.contactTop);
    m_contact = addCombo(m_group, u"组合框"_s + prefix + u"联系方式"_s, fieldAt(design.contactTop), false);
    addCaption(m_group, QStringLiteral("产品备注："), design.remarkTop);
    m_remark = addEdit(m_group, u"编辑框"_s + prefix + u"产品备注"_s, fieldAt(design.remarkTop),
                       fieldWidth(fields::Remark));

    m_confirm = new QPushButton(QStringLiteral("确定添加"), m_group);
    m_confirm->setObjectName(u"按钮_添加"_s + m_word + u"_确定"_s);
    m_confirm->setGeometry(design.confirm);
    m_cancel = new QPushButton(QStringLiteral("取消"), m_group);
    m_cancel->setObjectName(u"按钮_添加"_s + m_word + u"_取消"_s);
    m_cancel->setGeometry(design.cancel);

    if (sales) {
        auto *assist = new PressableLabel(size_entry::AssistOnCaption.toString(), m_group);
        assist->setObjectName(QStringLiteral("标签_销售单_辅助功能输入"));
        assist->setGeometry(504, 8, 160, 32);
        connect(assist, &PressableLabel::pressed, this, [this] { message(size_entry::AssistHelp); });
        m_assistLabel = assist;
        // Created after the other controls: the size edits follow them in the tab order, in
        // ascending sizes.
        m_sizes = new SizeEditGrid(m_quantity, m_assistLabel, m_group);
        m_sizes->setGeometry(288, 40, 376, 392);
    }

    m_filterList = new QListWidget(sales ? static_cast<QWidget *>(m_group) : static_cast<QWidget *>(this));
    m_filterList->setObjectName(u"列表框_"_s + m_word + u"_厂商地址筛选"_s);
    m_filterList->setGeometry(design.filterList);
    m_filterList->setFocusPolicy(Qt::ClickFocus);
    m_filterList->hide();
    m_filterTimer = new QTimer(this);
    m_filterTimer->setObjectName(sales ? QStringLiteral("时钟_销售筛选下拉") : QStringLiteral("时钟_进货筛选下拉"));
    m_filter = new PartyTypingFilter(m_party, m_filterList, m_filterTimer, arrowKeyEdit(), this);
}

QLineEdit *OrderPanel::arrowKeyEdit() const
{
    return m_sizes ? m_sizes->edit(size_entry::KeyboardSize) : m_quantity;
}

void OrderPanel::connectControls()
{
    connect(m_party, &QComboBox::activated, this, &OrderPanel::fillItems);
    connect(m_item, &QComboBox::activated, this, &OrderPanel::fillPrices);
    connect(m_price, &QComboBox::activated, this, &OrderPanel::fillUnits);
    connect(m_unit, &QComboBox::activated, this, &OrderPanel::fillContacts);
    connect(m_quantity, &QLineEdit::textChanged, this, &OrderPanel::recomputeAmount);
    connect(m_confirm, &QAbstractButton::clicked, this, &OrderPanel::confirm);
    connect(m_cancel, &QAbstractButton::clicked, this, &OrderPanel::closePanel);

    connect(m_filter, &PartyTypingFilter::textEdited, this, &OrderPanel::emptyLowerCombos);
    connect(m_filter, &PartyTypingFilter::partyTaken, this, &OrderPanel::fillItemsFromText);
    connect(m_filter, &PartyTypingFilter::comboLeft, this, [this] {
        if (m_rules.showsItemChoiceHint)
            writeItemChoiceHint();
    });

    PanelDrag::install(m_dragHandle, this);
    if (m_sizes) {
        for (int size = FirstSize; size <= LastSize; ++size) {
            if (size_entry::confirmsOnEnter(size) || size_entry::hasAssistInput(size))
                m_sizes->edit(size)->installEventFilter(this);
        }
    } else {
        for (QLineEdit *edit : {m_quantity, m_invoice, m_remark})
            edit->installEventFilter(this);
    }
}

// --- opening ---------------------------------------------------------------------------------

const RowStore &OrderPanel::directoryRows() const
{
    const ListView *list = m_context.directoryList ? m_context.directoryList() : nullptr;
    const RowStoreModel *model = list ? list->rowStoreModel() : nullptr;
    if (!model || model->rows().columnCount() < directory_columns::Count)
        return emptyDirectory();
    return model->rows();
}

QStringList OrderPanel::partyChoices() const
{
    if (m_rules.replacesPartyChoices && m_context.categoryParties) {
        if (std::optional<QStringList> parties = m_context.categoryParties())
            return *parties;
    }
    QStringList present;
    if (!m_rules.replacesPartyChoices) {
        for (int i = 0; i < m_party->count(); ++i)
            present.append(m_party->itemText(i));
    }
    return withMissingParties(present, directoryRows());
}

void OrderPanel::fillPartyChoices()
{
    const QStringList parties = partyChoices();
    if (m_rules.replacesPartyChoices) {
        setComboItems(m_party, parties, -1);
        return;
    }
    // Appended where missing; what is typed and chosen stays.
    const QSignalBlocker blocker(m_party);
    const QString text = m_party->currentText();
    const int index = m_party->currentIndex();
    for (int i = m_party->count(); i < parties.size(); ++i)
        m_party->addItem(parties[i]);
    m_party->setCurrentIndex(index);
    m_party->setEditText(text);
}

void OrderPanel::placePanel()
{
    const QWidget *detailGroup = m_context.detailList->group();
    setGeometry(orderPanelGeometry(m_rules, detailGroup ? detailGroup->x() : 0, geometry()));
}

void OrderPanel::open(std::function<void()> opened)
{
    if (m_adding)
        return;
    auto showThenContinue = [panel = QPointer<OrderPanel>(this), opened = std::move(opened)] {
        if (!panel)
            return;
        panel->showPanel();
        if (opened)
            opened();
    };
    if (m_rules.reloadsStaleDirectory && m_context.reloadDirectory) {
        const ListView *list = m_context.directoryList ? m_context.directoryList() : nullptr;
        Account *account = m_context.account ? m_context.account() : nullptr;
        if (list && list->model() && account && account->has(m_rules.directoryTable)
            && account->table(m_rules.directoryTable).count() != list->model()->rowCount()) {
            m_context.reloadDirectory(std::move(showThenContinue));
            return;
        }
    }
    showThenContinue();
}

void OrderPanel::showPanel(const QString &presetParty)
{
    const QDate today = QDate::currentDate();
    const auto writeToday = [this, today] {
        m_year->setText(QString::number(today.year()));
        m_month->setText(QString::number(today.month()));
        m_day->setText(QString::number(today.day()));
    };
    if (m_rules.fillsChoicesBeforeShowing)
        fillPartyChoices();
    if (m_rules.hidesFilterListOnOpen)
        m_filter->hideList();
    placePanel();
    show();
    raise();
    writeToday();
    if (!m_rules.fillsChoicesBeforeShowing)
        fillPartyChoices();
    m_party->setFocus(Qt::OtherFocusReason);
    if (!presetParty.isEmpty()) {
        selectItemText(m_party, presetParty);
        fillItems();
    }
}

// --- the fill cascade ------------------------------------------------------------------------

QComboBox *OrderPanel::comboOf(CascadeStep step) const
{
    switch (step) {
    case CascadeStep::Items:
        return m_item;
    case CascadeStep::Prices:
        return m_price;
    case CascadeStep::Units:
        return m_unit;
    case CascadeStep::Contacts:
        break;
    }
    return m_contact;
}

void OrderPanel::setComboItems(QComboBox *combo, const QStringList &items, int selected)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(selected);
}

void OrderPanel::selectItemText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void OrderPanel::fillItems() { runFill(CascadeStep::Items, FillOrigin::Choice); }
void OrderPanel::fillItemsFromText() { runFill(CascadeStep::Items, FillOrigin::TypedText); }
void OrderPanel::fillPrices() { runFill(CascadeStep::Prices, FillOrigin::Choice); }
void OrderPanel::fillUnits() { runFill(CascadeStep::Units, FillOrigin::Choice); }
void OrderPanel::fillContacts() { runFill(CascadeStep::Contacts, FillOrigin::Choice); }

void OrderPanel::runFill(CascadeStep first, FillOrigin origin)
{
    DirectoryEntryKey chosen{m_party->currentText(), m_item->currentText(), m_price->currentText(),
                             m_unit->currentText(), m_contact->currentText()};
    const std::vector<CascadeFill> fills = runCascade(directoryRows(), first, chosen);

    for (int step = int(first); step <= int(CascadeStep::Contacts); ++step)
        setComboItems(comboOf(CascadeStep(step)), {}, -1);
    bool unitStep = false;
    bool contactStep = false;
    bool singlePrice = false;
    for (const CascadeFill &fill : fills) {
        setComboItems(comboOf(fill.step), fill.candidates, fill.single() ? 0 : -1);
        unitStep = unitStep || fill.step == CascadeStep::Units;
        contactStep = contactStep || fill.step == CascadeStep::Contacts;
        singlePrice = singlePrice || (fill.step == CascadeStep::Prices && fill.single());
    }

    if (unitStep && (!m_rules.unitStepNeedsQuantityForAmount || !m_quantity->text().isEmpty()))
        recomputeAmount();
    if (m_rules.showsItemChoiceHint && (first == CascadeStep::Items || first == CascadeStep::Prices))
        writeItemChoiceHint();
    QLineEdit *keyEdit = arrowKeyEdit();
    if (m_rules.focusesFirstCommonSizeAfterSinglePrice && singlePrice) {
        keyEdit->setFocus(Qt::OtherFocusReason);
        keyEdit->clear();
    }
    if (origin == FillOrigin::TypedText || (m_rules.focusesQuantityAfterContacts && contactStep))
        keyEdit->setFocus(Qt::OtherFocusReason);
}

void OrderPanel::emptyLowerCombos()
{
    for (QComboBox *combo : {m_item, m_price, m_unit, m_contact})
        setComboItems(combo, {}, -1);
    if (m_itemHint)
        m_itemHint->clear();
}

void OrderPanel::writeItemChoiceHint()
{
    if (m_itemHint)
        m_itemHint->setText(order_texts::itemChoiceHint(m_item->count(), m_item->currentIndex()));
}

void OrderPanel::recomputeAmount()
{
    m_amount->setText(lineAmountText(m_quantity->text(), m_price->currentText(), m_rules.amountQuantity));
}

// --- keys --------------------------------------------------------------------------------------

bool OrderPanel::driveWithArrow(int key)
{
    if (m_filter->isListShown()) {
        m_filter->moveSelection(key == Qt::Key_Up ? -1 : +1);
        return true;
    }
    if (m_item->count() != 1) {
        // As the user's own key would: the item combo steps to its previous or next item.
        m_item->setFocus(Qt::OtherFocusReason);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(m_item, &press);
        return true;
    }
    return false;
}

bool OrderPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && m_sizes && watched == m_sizes->edit(size_entry::KeyboardSize)) {
        if (m_itemHint->text().isEmpty())
            writeItemChoiceHint();
        return QFrame::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);

    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == arrowKeyEdit() && key->modifiers() == Qt::NoModifier) {
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && driveWithArrow(key->key()))
            return true;
        // Space takes the party only from a shown filter list with a selected entry; it is not
        // typed into the edit then.
        if (key->key() == Qt::Key_Space && m_filter->pickSelected())
            return true;
    }
    if (m_sizes) {
        for (int size = FirstSize; size <= LastSize; ++size) {
            if (watched != m_sizes->edit(size))
                continue;
            if (isEnter(*key) && size_entry::confirmsOnEnter(size)) {
                confirm();
                return true;
            }
            if (key->key() == Qt::Key_Control && !key->isAutoRepeat() && size_entry::hasAssistInput(size)
                && isVisible())
                m_assistLabel->setText(size_entry::toggledAssistCaption(m_assistLabel->text()));
            break;
        }
    } else if (isEnter(*key) && (watched == m_quantity || watched == m_invoice || watched == m_remark)) {
        confirm();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// --- the form --------------------------------------------------------------------------------

OrderForm OrderPanel::form() const
{
    OrderForm form;
    form.year = m_year->text();
    form.month = m_month->text();
    form.day = m_day->text();
    form.entry = {m_party->currentText(), m_item->currentText(), m_price->currentText(), m_unit->currentText(),
                  m_contact->currentText()};
    form.quantity = m_quantity->text();
    form.amount = m_amount->text();
    form.invoiceNumber = m_invoice->text();
    form.remark = m_remark->text();
    if (m_sizes)
        form.sizes = m_sizes->texts();
    return form;
}

void OrderPanel::clearForm()
{
    m_invoice->clear();
    // The quantity first: its change recomputes the amount, which is emptied after it.
    m_quantity->clear();
    m_amount->clear();
    if (!m_rules.keepsRemark)
        m_remark->clear();
    for (QComboBox *combo : {m_party, m_item, m_price, m_unit, m_contact})
        setComboItems(combo, {}, -1);
    if (m_sizes)
        m_sizes->clear();
    if (m_itemHint)
        m_itemHint->clear();
}

void OrderPanel::closePanel()
{
    hide();
    clearForm();
}

// --- confirmation ----------------------------------------------------------------------------

void OrderPanel::message(QStringView text)
{
    m_context.prompter->message(order_texts::MessageTitle.toString(), text.toString());
}

void OrderPanel::confirm()
{
    if (m_adding)
        return;
    // Keeps the confirmation from interleaving with a job that holds the tables.
    if (m_context.busyLock->isBusy()) {
        message(order_texts::Busy);
        return;
    }
    const OrderCheck check = checkOrderForm(form(), m_rules);
    if (m_rules.recomputesAmountAtConfirmation)
        m_amount->setText(check.form.amount);
    if (!check.passed()) {
        message(check.refusal);
        return;
    }

    if (m_rules.focusesDetailListWhileChecking)
        m_context.detailList->list()->setFocus(Qt::OtherFocusReason);
    else
        m_context.window->setFocus(Qt::OtherFocusReason);
    hide();

    BusyLock::Holder hold;
    if (m_rules.holdsMainTabWhileAdding)
        hold = m_context.busyLock->hold(BusyScope::MainTabOnly);
    StatusReporter &status = *m_context.status;
    const RowStore &rows = directoryRows();
    if (m_rules.reportsAddProgress) {
        status.setProgressMaximum(rows.rowCount());
        status.setProgressValue(0);
        status.showMessage(order_texts::Checking.toString());
    }
    const int entry = findDirectoryEntry(rows, check.form.entry);
    if (m_rules.reportsAddProgress)
        status.setProgressValue(0);

    if (entry < 0) {
        if (m_rules.reportsAddProgress) {
            hold.release();
            message(order_texts::NoDirectoryEntry);
            status.showMessage(order_texts::InputError.toString());
            show();
        } else {
            show();
            message(order_texts::NoDirectoryEntry);
        }
        return;
    }
    if (m_rules.reportsAddProgress)
        status.showMessage(order_texts::Appending.toString());
    startAppend(check.form, check.date, std::move(hold));
}

void OrderPanel::startAppend(const OrderForm &form, QDate date, BusyLock::Holder hold)
{
    m_adding = true;
    auto outcome = std::make_shared<std::optional<OrderAppendResult>>();
    auto held = std::make_shared<BusyLock::Holder>(std::move(hold));
    const LedgerSide side = m_rules.side;
    m_context.detailList->appendRecord(
        [outcome, form, date, side](RecordTable &table) -> std::optional<QStringList> {
            *outcome = ::appendOrder(table, form, date, side);
            if (!(*outcome)->appended())
                return std::nullopt;
            return (*outcome)->row;
        },
        [panel = QPointer<OrderPanel>(this), outcome, held] {
            if (panel)
                panel->finishAdd(*outcome, *held);
            held->release();
        });
}

void OrderPanel::finishAdd(const std::optional<OrderAppendResult> &outcome, BusyLock::Holder &hold)
{
    m_adding = false;
    StatusReporter &status = *m_context.status;
    if (!outcome || !outcome->appended()) {
        hold.release();
        if (m_rules.reportsAddProgress)
            status.setProgressValue(0);
        if (outcome && !outcome->refusedField.isEmpty()) {
            // Nothing was written: the form comes back for the user to correct.
            if (m_rules.reportsAddProgress)
                status.showMessage(order_texts::InputError.toString());
            show();
            message(order_texts::valueRefused(outcome->refusedField, outcome->error));
            return;
        }
        // The panel stays hidden and keeps its content for a later try.
        if (m_rules.reportsAddProgress)
            status.showMessage(order_texts::AppendFailedStatus.toString());
        message(order_texts::AppendFailed);
        return;
    }

    // The list has its new row, selected. The panel stays hidden, cleared for the next order.
    DetailListPage &list = *m_context.detailList;
    list.list()->setFocus(Qt::OtherFocusReason);
    closePanel();
    hold.release();
    list.showTotals();
    if (m_rules.fitsColumnsAfterAdd)
        list.fitColumns();
    if (m_rules.reportsAddProgress)
        status.showMessage(order_texts::SalesOrderAdded.toString());
}

// --- from the directory ------------------------------------------------------------------------

void OrderPanel::addFromDirectory()
{
    const ListView *list = m_context.directoryList ? m_context.directoryList() : nullptr;
    DirectoryEntryKey remembered;
    if (const int row = selectedRow(list); row >= 0) {
        const RowStore &rows = list->rowStoreModel()->rows();
        // The unit is not remembered: the cascade offers it.
        remembered = {rows.cell(row, directory_columns::Party), rows.cell(row, directory_columns::Item),
                      rows.cell(row, directory_columns::Price), QString(), rows.cell(row, directory_columns::Contact)};
    }
    open([panel = QPointer<OrderPanel>(this), remembered] {
        if (panel)
            panel->preselect(remembered);
    });
}

void OrderPanel::preselect(const DirectoryEntryKey &remembered)
{
    // A reload of a stale list clears its selection, and nothing is preselected then.
    const ListView *list = m_context.directoryList ? m_context.directoryList() : nullptr;
    const int row = selectedRow(list);
    if (row < 0 || directoryRows().cell(row, directory_columns::Code).isEmpty() || m_party->count() <= 1)
        return;

    selectItemText(m_party, remembered.party);
    fillItems();
    if (m_itemHint && m_item->count() <= 1)
        m_itemHint->clear();
    if (m_item->count() <= 1)
        return;
    selectItemText(m_item, remembered.item);
    fillPrices();
    if (m_price->count() <= 1)
        return;
    selectItemText(m_price, remembered.price);
    fillUnits();
    if (m_contact->count() <= 1)
        return;
    selectItemText(m_contact, remembered.contact);
}
