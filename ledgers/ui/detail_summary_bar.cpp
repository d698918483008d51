/*
 * Builds the panel under a detail list: a child widget with a grid of caption and value label
 * pairs, a sunken separator line, and a row of buttons placed at absolute coordinates. The side
 * only chooses the object names through namesOf, so the purchase and sales panels share one
 * layout. m_nextButtonLeft holds the first free x position after the furthest button, and
 * addFeatureButton appends from there. resizeEvent keeps the figure grid as wide as the panel
 * minus its 8-px margins.
 */
#include "ledgers/ui/detail_summary_bar.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// The vertical layout is in pixels. The two figure lines (2 × 19 = 38) start at 2 and end at 40,
// above the separator at 42. The buttons run from 48 to 76, inside Height 84.
constexpr int FigureTop = 2;
constexpr int FigureLineHeight = 19;
constexpr int SeparatorTop = 42;
constexpr int ButtonTop = 48;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 28;

// The names of the two panels' controls: the list's own word, and the few labels whose names
// differ between the twins.
struct SummaryNames {
    QString panel, separator, list, rowTotal;
};

// Sales gets its own separator and row-total label names; any other side gets the purchase names.
SummaryNames namesOf(LedgerSide side)
{
    if (side == LedgerSide::Sales)
        return {QStringLiteral("外形框_销售"), QStringLiteral("分隔条2"), QStringLiteral("销售管理"),
                QStringLiteral("标签_销售管理_项目总计")};
    return {QStringLiteral("外形框_进货"), QStringLiteral("分隔条1"), QStringLiteral("进货管理"),
            QStringLiteral("标签_进货管理_表项总计")};
}

} // namespace

DetailSummaryBar::DetailSummaryBar(LedgerSide side, QWidget *parent)
    : QFrame(parent)
{
    const SummaryNames names = namesOf(side);
    setObjectName(names.panel);
    resize(904, Height);

    m_figures = new QWidget(this);
    auto *grid = new QGridLayout(m_figures);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    // The grid columns alternate caption and value. Captions in columns 0, 2 and 4 keep their
    // natural width, while values in 1, 3 and 5 share the spare width with stretch 1 each.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(2 * column + 1, 1);
    // The value names are built from the list word, for example 标签_销售管理 followed by _数量总计 for the
    // sales quantity total.
    const QString label = QStringLiteral("标签_") + names.list;
    m_quantityTotal = addFigure(0, 0, QStringLiteral("数量总计："), label + QStringLiteral("_数量总计"));
    m_amountTotal = addFigure(0, 1, QStringLiteral("金额总计："), label + QStringLiteral("_金额总计"));
    m_rowTotal = addFigure(0, 2, QStringLiteral("行数总计："), names.rowTotal);
    m_selectedQuantity = addFigure(1, 0, QStringLiteral("已选数量："), label + QStringLiteral("_选中数量"));
    m_selectedAmount = addFigure(1, 1, QStringLiteral("已选金额："), label + QStringLiteral("_选中金额"));
    m_selectedRows = addFigure(1, 2, QStringLiteral("选中项目："), label + QStringLiteral("_选中项"));
    // Margins are 8 px on each side, so at the starting width of 904 the figures get 888 px.
    m_figures->setGeometry(8, FigureTop, width() - 16, 2 * FigureLineHeight);

    auto *separator = new QFrame(this);
    separator->setObjectName(names.separator);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(8, SeparatorTop, width() - 16, 2);

    const QString button = QStringLiteral("按钮_") + names.list;
    m_showAll = addButton(0, QStringLiteral("显示全部"), button + QStringLiteral("_显示全部"));
    m_sort = addButton(1, QStringLiteral("排序"), button + QStringLiteral("_排序"));
    m_fitColumns = addButton(2, QStringLiteral("列对齐"), button + QStringLiteral("_列对齐"));
    m_print = addButton(3, QStringLiteral("打印"), button + QStringLiteral("_打印"));
    m_advancedFilter = addButton(4, QStringLiteral("高级筛选"), button + QStringLiteral("_高级筛选"));
    m_dateFilter = addButton(5, QStringLiteral("指定时间筛选"), button + QStringLiteral("_指定时间筛选"));
    // Six characters do not fit the common button width.
    m_dateFilter->resize(ButtonWidth + 32, ButtonHeight);
    // addButton recorded the 80-px right edge of slot 5, so the next left edge is recomputed from
    // the widened geometry. Slot 5 starts at 8 + 5 × 88 = 448; at width 112, right() is 559, so
    // the next button starts at 559 + 1 + 8 = 568.
    m_nextButtonLeft = m_dateFilter->geometry().right() + 1 + 8;
    m_print->setEnabled(false);
}

QLabel *DetailSummaryBar::addFigure(int line, int column, const QString &caption, const QString &valueName)
{
    auto *grid = static_cast<QGridLayout *>(m_figures->layout());
    auto *captionLabel = new QLabel(caption, m_figures);
    captionLabel->setFixedHeight(FigureLineHeight);
    // This placeholder shows until the list first writes its figures.
    auto *value = new QLabel(QStringLiteral("初始化..."), m_figures);
    value->setObjectName(valueName);
    value->setFixedHeight(FigureLineHeight);
    // The grid never gives a value less than its text needs (a label's minimum size hint is its
    // whole text): its column takes room from the others instead.
    value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(captionLabel, line, 2 * column);
    grid->addWidget(value, line, 2 * column + 1);
    return value;
}

void DetailSummaryBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The check skips a resize event that arrives before the figures widget exists. max keeps the
    // width at 0 or more on a panel narrower than 16 px.
    if (m_figures)
        m_figures->setGeometry(8, FigureTop, std::max(width() - 16, 0), 2 * FigureLineHeight);
}

QPushButton *DetailSummaryBar::addButton(int slot, const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    // Slot n starts at 8 + n × 88: slot 0 at 8, slot 3 at 272, each 80 wide with an 8-px gap.
    button->setGeometry(8 + slot * (ButtonWidth + 8), ButtonTop, ButtonWidth, ButtonHeight);
    // max keeps the furthest right edge plus the 8-px gap, so slots can be added in any order.
    m_nextButtonLeft = std::max(m_nextButtonLeft, button->geometry().right() + 1 + 8);
    return button;
}

QPushButton *DetailSummaryBar::addFeatureButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    // A feature button is never narrower than the common 80 px, and grows when its caption's size
    // hint asks for more.
    const int width = std::max(ButtonWidth, button->sizeHint().width());
    button->setGeometry(m_nextButtonLeft, ButtonTop, width, ButtonHeight);
    // Each feature button moves the free position past itself and an 8-px gap, so the next one
    // lines up after it.
    m_nextButtonLeft += width + 8;
    return button;
}
