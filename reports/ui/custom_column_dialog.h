#pragma once

#include <QDialog>
#include <QStringList>

class Prompter;
class QComboBox;
class QLineEdit;

// 公式设置: asks for the title and the formula of a computed column. The column choices are the
// titles of the printed columns; choosing one appends its reference to the formula.
class CustomColumnDialog : public QDialog {
    Q_OBJECT

public:
    CustomColumnDialog(const QStringList &printedTitles, Prompter &prompter, QWidget *parent = nullptr);

    QString title() const;
    QString formula() const;

    // 确定: refuses an empty title or formula; else accepts.
    void addCustomColumn();
    void insertFormulaColumn(int index);

private:
    Prompter &m_prompter;
    QLineEdit *m_title = nullptr;
    QComboBox *m_columns = nullptr;
    QLineEdit *m_formula = nullptr;
};
