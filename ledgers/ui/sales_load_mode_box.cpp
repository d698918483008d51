#include "ledgers/ui/sales_load_mode_box.h"

#include <QLabel>
#include <QRadioButton>

SalesLoadModeBox::SalesLoadModeBox(QWidget *settingsPage)
    : QGroupBox(QStringLiteral("运行模式"), settingsPage)
{
    setObjectName(QStringLiteral("分组框_程序设置_读取模式"));
    setGeometry(664, 8, 280, 300);

    m_normal = new QRadioButton(QStringLiteral("普通模式"), this);
    m_normal->setObjectName(QStringLiteral("单选框_运行模式_普通"));
    m_normal->setGeometry(16, 28, 110, 22);
    m_fast = new QRadioButton(QStringLiteral("极速模式"), this);
    m_fast->setObjectName(QStringLiteral("单选框_运行模式_极速"));
    m_fast->setGeometry(140, 28, 110, 22);

    m_explanation = new QLabel(QStringLiteral("程序为35-42码号的数据特别优化\r\n\r\n如果开启极速模式，将不再读取除\r\n\r\n"
                                              "35-42之外的任何非常用数据。\r\n\r\n模式更改后立即生效！"),
                               this);
    m_explanation->setObjectName(QStringLiteral("标签_运行模式"));
    m_explanation->setGeometry(16, 64, 250, 200);
    m_explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(m_normal, &QRadioButton::clicked, this, [this] { emit modeChosen(SalesLoadMode::Normal); });
    connect(m_fast, &QRadioButton::clicked, this, [this] { emit modeChosen(SalesLoadMode::Fast); });
}

void SalesLoadModeBox::showMode(SalesLoadMode mode)
{
    (mode == SalesLoadMode::Fast ? m_fast : m_normal)->setChecked(true);
}
