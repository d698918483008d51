/*
 * Builds a fixed-size dialog with a title field, a combo of the printed column titles and a
 * formula field. Picking a column appends its bracketed title to the formula. 确定 accepts only when
 * both fields are non-empty, and the caller reads title() and formula() after acceptance.
 */
#include "reports/ui/custom_column_dialog.h"

#include "common/ui/prompter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CustomColumnDialog::CustomColumnDialog(const QStringList &printedTitles, Prompter &prompter, QWidget *parent)
    : QDialog(parent)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("公式设置"));
    setWindowTitle(QStringLiteral("公式设置"));
    setFixedSize(380, 231);

    auto label = [this](const QString &text, int x, int y, int w) {
        auto *l = new QLabel(text, this);
        l->setGeometry(x, y, w, 24);
        return l;
    };
    label(QStringLiteral("新增列名:"), 16, 16, 76);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("新列名编辑框"));
    m_title->setGeometry(96, 16, 268, 24);

    label(QStringLiteral("相关计算列:"), 16, 50, 76);
    m_columns = new QComboBox(this);
    m_columns->setObjectName(QStringLiteral("列内容"));
    m_columns->setGeometry(96, 50, 268, 24);
    m_columns->addItems(printedTitles);
    // No column starts selected. activated fires on each user pick, even a repeat of the same
    // title, so the same reference can be appended more than once.
    m_columns->setCurrentIndex(-1);
    connect(m_columns, &QComboBox::activated, this, &CustomColumnDialog::insertFormulaColumn);

    label(QStringLiteral("公式:"), 16, 84, 76);
    m_formula = new QLineEdit(this);
    m_formula->setObjectName(QStringLiteral("公式编辑框"));
    m_formula->setGeometry(96, 84, 268, 24);

    label(QStringLiteral("运算符号说明：“^”、“+”、“-”、“*”、“/”、括号嵌套"), 16, 116, 348);
    label(QStringLiteral("公式样式:[第一列]*12(52+13)/(14-3)-[第三列]"), 16, 140, 348);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("确定"));
    ok->setGeometry(184, 186, 84, 28);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CustomColumnDialog::addCustomColumn);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("取消"));
    cancel->setGeometry(280, 186, 84, 28);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_title->setFocus();
}

QString CustomColumnDialog::title() const
{
    return m_title->text();
}

QString CustomColumnDialog::formula() const
{
    return m_formula->text();
}

void CustomColumnDialog::insertFormulaColumn(int index)
{
    // Out-of-range indexes, such as -1, append nothing.
    if (index < 0 || index >= m_columns->count())
        return;
    // Appends at the end whatever the cursor position. For example, formula 12* and column 第一列
    // give 12*[第一列].
    m_formula->setText(m_formula->text() + u'[' + m_columns->itemText(index) + u']');
    m_formula->setFocus();
    // The cursor is moved to the end so that further typing follows the inserted reference, not
    // the old cursor spot.
    m_formula->setCursorPosition(int(m_formula->text().size()));
}

void CustomColumnDialog::addCustomColumn()
{
    // Only emptiness is checked; the formula's contents are not examined here. After the message
    // the dialog stays open for correction.
    if (m_title->text().isEmpty() || m_formula->text().isEmpty()) {
        m_prompter.message(QStringLiteral("提示"), QStringLiteral("自定义列标题或者公式填写错误！"), MessageIcon::Critical);
        return;
    }
    accept();
}
