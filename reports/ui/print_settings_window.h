#pragma once

#include "reports/core/custom_columns.h"
#include "reports/core/report_options.h"

#include <QFont>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class ColourButton;
class Prompter;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSettings;

// 超级列表框打印预览设置: the choices of one print. It lists the printed list's columns, restores
// the stored settings, and on 打印预览 stores them again, checks the choices, hands the
// ReportOptions to `preview` and closes. An ordinary window, deleted when closed.
//
// Thread rules: UI thread only.
class PrintSettingsWindow : public QWidget {
    Q_OBJECT

public:
    struct Setup {
        // The columns of the printed list, in column order (hidden ones too). Empty when the
        // window opens over a print preview: then nothing is restored either.
        QStringList columnTitles;
        bool restore = true;
        // The printed list's font size in points (the body size when 字体大小 is empty).
        double listFontPointSize = 9;
        std::function<std::unique_ptr<QSettings>()> settings;
        std::function<void(const ReportOptions &)> preview;
    };

    PrintSettingsWindow(Setup setup, Prompter &prompter, QWidget *parent = nullptr);

    // The controls' state as plain values.
    PrintChoices choices() const;
    const CustomColumnList &customColumns() const { return m_customColumns; }

    // 打印预览.
    void startPrintPreview();
    // 添加: opens 公式设置 (window-modal; returns at once).
    void openCustomColumnDialog();
    void addCustomColumn(const QString &title, const QString &formula);
    // 删除 of the pop-up menu of 新列列表框.
    void deleteCustomColumn();
    void chooseTitleFont();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildPaperGroup();
    void buildLineGroup();
    void buildTotalsGroup();
    void buildColourGroup();
    void loadPrintSettings();
    void applyChoices(const PrintChoices &choices);

    void togglePrintColumn(QListWidgetItem *item);
    void chooseNoTotals();
    void chooseStatisticsTotals();
    void chooseDefaultColours(bool checked);
    void chooseBuiltInColours(bool checked);
    void chooseCustomRowColours(bool checked);
    void chooseCustomColumnColours(bool checked);
    void setPickersEnabled(int first, bool enabled);
    void removeStatisticsItems(const QString &title);
    QStringList checkedTitles(const QListWidget *list) const;

    Setup m_setup;
    Prompter &m_prompter;
    CustomColumnList m_customColumns;
    QFont m_titleFont;

    QListWidget *m_columns = nullptr;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_date = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    QLineEdit *m_fontSize = nullptr;
    QLineEdit *m_rowsPerPage = nullptr;
    QComboBox *m_pageNumber = nullptr;
    QComboBox *m_paper = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    std::array<QRadioButton *, 4> m_lineStyles{};
    QButtonGroup *m_lineGroup = nullptr;
    QGroupBox *m_totalsGroup = nullptr;
    QRadioButton *m_noTotals = nullptr;
    QRadioButton *m_countTotals = nullptr;
    QRadioButton *m_statisticsTotals = nullptr;
    QListWidget *m_statistics = nullptr;
    QCheckBox *m_defaultColours = nullptr;
    QCheckBox *m_builtInColours = nullptr;
    QCheckBox *m_customRows = nullptr;
    QCheckBox *m_customColumnColours = nullptr;
    // 标题颜色, 奇行色, 偶行色, 标题颜色1, 奇列色, 偶列色.
    std::array<ColourButton *, 6> m_pickers{};
    QCheckBox *m_serial = nullptr;
    QListWidget *m_customColumnTitles = nullptr;
    QMenu *m_customColumnMenu = nullptr;
    QCheckBox *m_save = nullptr;
};
