#include "ledgers/ui/detail_summary_bar.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int FigureWidth = 150; // caption and value
constexpr int CaptionWidth = 70;
constexpr int FigureTop = 10;
constexpr int SeparatorTop = 40;
constexpr int ButtonTop = 48;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 28;

// The names of the two panels' controls: the list's own word, and the few labels whose names
// differ between the twins.
struct SummaryNames {
    QString panel, separator, list, rowTotal;
};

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

    const QString label = QStringLiteral("标签_") + names.list;
    m_quantityTotal = addFigure(0, QStringLiteral("数量总计："), label + QStringLiteral("_数量总计"));
    m_amountTotal = addFigure(1, QStringLiteral("金额总计："), label + QStringLiteral("_金额总计"));
    m_rowTotal = addFigure(2, QStringLiteral("行数总计："), names.rowTotal);
    m_selectedRows = addFigure(3, QStringLiteral("选中项目："), label + QStringLiteral("_选中项"));
    m_selectedQuantity = addFigure(4, QStringLiteral("已选数量："), label + QStringLiteral("_选中数量"));
    m_selectedAmount = addFigure(5, QStringLiteral("已选金额："), label + QStringLiteral("_选中金额"));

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
    m_nextButtonLeft = m_dateFilter->geometry().right() + 1 + 8;
    m_print->setEnabled(false);
}

QLabel *DetailSummaryBar::addFigure(int slot, const QString &caption, const QString &valueName)
{
    const int left = 8 + slot * FigureWidth;
    auto *captionLabel = new QLabel(caption, this);
    captionLabel->setGeometry(left, FigureTop, CaptionWidth, 22);
    auto *value = new QLabel(QStringLiteral("初始化..."), this);
    value->setObjectName(valueName);
    value->setGeometry(left + CaptionWidth, FigureTop, FigureWidth - CaptionWidth - 4, 22);
    return value;
}

QPushButton *DetailSummaryBar::addButton(int slot, const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setGeometry(8 + slot * (ButtonWidth + 8), ButtonTop, ButtonWidth, ButtonHeight);
    m_nextButtonLeft = std::max(m_nextButtonLeft, button->geometry().right() + 1 + 8);
    return button;
}

QPushButton *DetailSummaryBar::addFeatureButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    const int width = std::max(ButtonWidth, button->sizeHint().width());
    button->setGeometry(m_nextButtonLeft, ButtonTop, width, ButtonHeight);
    m_nextButtonLeft += width + 8;
    return button;
}
