/*
 * Builds the floating batch-date panel with fixed geometry: a top label handed to PanelDrag, a
 * caption and date box on one row, confirm and cancel buttons below, and a hidden label. The
 * hidden label's text is the panel's only mode storage, so mode() and setMode() simply read and
 * write it.
 */
#include "ledgers/ui/batch_date_panel.h"

#include "common/ui/date_box.h"
#include "common/ui/panel_drag.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

BatchDatePanel::BatchDatePanel(QWidget *window)
    : QFrame(window)
{
    setObjectName(QStringLiteral("外形框_批量修改日期"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    resize(Size);
    // Built hidden; the panel appears only when its caller shows it.
    hide();

    m_handle = new QLabel(QStringLiteral("鼠标移动至此处可移动窗口"), this);
    m_handle->setObjectName(QStringLiteral("标签_批量修改时间_移动控件"));
    m_handle->setGeometry(24, 24, 296, 24);
    m_handle->setAlignment(Qt::AlignCenter);
    m_handle->setCursor(Qt::SizeAllCursor);
    PanelDrag::install(m_handle, this);

    m_caption = new QLabel(QStringLiteral("将时间统一修改为："), this);
    m_caption->setObjectName(QStringLiteral("标签_批量修改日期_标签1"));
    m_caption->setGeometry(24, 64, 144, 32);

    m_date = newDateBox(this, QStringLiteral("日期框_批量修改日期"));
    m_date->setGeometry(176, 64, 152, 32);

    m_confirm = new QPushButton(QStringLiteral("确定修改"), this);
    m_confirm->setObjectName(QStringLiteral("按钮_批量修改日期_确定"));
    m_confirm->setGeometry(32, 120, 80, 32);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("按钮_批量修改日期_取消"));
    m_cancel->setGeometry(248, 120, 80, 32);

    // Placed between the buttons but never shown, so its text is invisible to the user.
    m_mode = new QLabel(this);
    m_mode->setObjectName(QStringLiteral("标签_批量修改日期_标签2"));
    m_mode->setGeometry(152, 120, 64, 24);
    m_mode->hide();
}

QString BatchDatePanel::mode() const
{
    return m_mode->text();
}

void BatchDatePanel::setMode(const QString &mode)
{
    m_mode->setText(mode);
}
