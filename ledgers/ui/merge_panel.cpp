#include "ledgers/ui/merge_panel.h"

#include "common/ui/lists/column_content.h"
#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/panel_drag.h"
#include "ledgers/core/directory_entry_texts.h"
#include "ledgers/core/directory_list_layout.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace texts = directory_entry_texts;

namespace {

constexpr QSize PanelSize(560, 400);

struct ControlNames {
    QString panel, group, mergedCode, prompt, targetCode, list, cancel, confirm;
};

ControlNames namesOf(LedgerSide side)
{
    if (side == LedgerSide::Sales)
        return {QStringLiteral("外形框_销售商数据迁移"), QStringLiteral("分组框_销售商_合并数据"),
                QStringLiteral("标签_被合并的系统编码_销售商"), QStringLiteral("标签_合并数据_提示1"),
                QStringLiteral("标签_合并的厂商编码_销售商"), QStringLiteral("超级列表框_合并厂商_目录_销售商"),
                QStringLiteral("按钮_合并厂商_取消_销售商"), QStringLiteral("按钮_合并厂商_确定_销售商")};
    return {QStringLiteral("外形框_进货商数据迁移"), QStringLiteral("分组框_进货商_合并数据1"),
            QStringLiteral("标签_被合并的系统编码_进货商"), QStringLiteral("标签_合并数据_提示2"),
            QStringLiteral("标签_合并的厂商编码_进货商"), QStringLiteral("超级列表框_合并厂商_目录_进货商"),
            QStringLiteral("按钮_合并厂商_取消_进货商"), QStringLiteral("按钮_合并厂商_确定_进货商")};
}

} // namespace

MergePanel::MergePanel(LedgerSide side, QWidget *window)
    : QFrame(window)
{
    const ControlNames names = namesOf(side);
    setObjectName(names.panel);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    resize(PanelSize);
    hide();

    auto *group = new QGroupBox(texts::mergeMenuEntry(), this);
    group->setObjectName(names.group);
    group->setGeometry(8, 8, PanelSize.width() - 16, PanelSize.height() - 16);

    m_mergedCode = new QLabel(group);
    m_mergedCode->setObjectName(names.mergedCode);
    m_mergedCode->setGeometry(12, 20, 64, 24);
    m_prompt = new QLabel(texts::mergePrompt(), group);
    m_prompt->setObjectName(names.prompt);
    m_prompt->setGeometry(80, 20, 240, 24);
    m_prompt->setCursor(Qt::SizeAllCursor);
    PanelDrag::install(m_prompt, this);
    m_targetCode = new QLabel(group);
    m_targetCode->setObjectName(names.targetCode);
    m_targetCode->setGeometry(324, 20, 120, 24);

    m_model = new RowStoreModel(directoryListLayout(side).titles(), this);
    m_list = new ListView(group);
    m_list->setObjectName(names.list);
    m_list->setModel(m_model);
    m_list->setGeometry(12, 48, group->width() - 24, group->height() - 100);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { emit targetRowChanged(current.isValid() ? current.row() : -1); });

    const int buttonTop = group->height() - 44;
    m_cancel = new QPushButton(texts::cancelCaption(), group);
    m_cancel->setObjectName(names.cancel);
    m_cancel->setGeometry(12, buttonTop, 100, 32);
    m_confirm = new QPushButton(texts::mergeConfirmCaption(), group);
    m_confirm->setObjectName(names.confirm);
    m_confirm->setGeometry(group->width() - 112, buttonTop, 100, 32);
}

void MergePanel::showRows(const RowStore &rows)
{
    RowStore copy(rows.columnCount());
    copy.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r)
        copy.appendRow(rows.row(r));
    const ColumnContent content = measureColumnContent(copy);
    m_model->setRows(std::move(copy));
    m_list->fitColumns(content, false);
}

void MergePanel::clearRows()
{
    m_model->clear();
}
