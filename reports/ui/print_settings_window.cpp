/*
 * Builds the print-preview settings window. Its controls cover printed columns, a serial column,
 * computed columns, a remark, title, date, font and paging texts, totals, paper, line style and
 * six background-colour pickers. loadPrintSettings lists the setup's columns and, when restoring,
 * lays stored choices over the controls through applyChoices; choices() reads every control back
 * into a PrintChoices. togglePrintColumn, chooseStatisticsTotals, addCustomColumn and
 * deleteCustomColumn keep the statistics checklist in step with the printed and computed columns.
 * The four colour checks act as a group in which checking one unchecks the other three, and the
 * custom row or column check enables its three pickers. 打印预览 saves the choices, checks them,
 * builds the report options and passes them to the setup's preview callback.
 */
#include "reports/ui/print_settings_window.h"

#include "common/text/date_text.h"
#include "common/ui/prompter.h"
#include "reports/core/print_settings.h"
#include "reports/ui/colour_button.h"
#include "reports/ui/custom_column_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

namespace {

// Tall enough for the statistics list: it starts at 70, is 86 high and ends at 156, plus an
// 8-pixel margin.
constexpr int StatisticsGroupHeight = 164;

QLabel *addLabel(QWidget *parent, const QString &text, int x, int y, int w, int h = 22)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    return label;
}

// The item is already in the list when its state is set, so this can emit the list's itemChanged;
// loadPrintSettings blocks signals for that reason.
void addCheckItem(QListWidget *list, const QString &title, Qt::CheckState state)
{
    auto *item = new QListWidgetItem(title, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(state);
}

template <typename Widget>
Widget *named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// A small picture of the lines a line style draws: a boxed header and three body rows.
QIcon lineStyleIcon(int style)
{
    // 48 by 18, the icon size the line-style radios use.
    QPixmap picture(48, 18);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    const int left = 2, right = 45, top = 1, bottom = 16, rowHeight = 4;
    painter.drawRect(left, top, right - left, rowHeight); // header
    // Style 1 draws rows, columns and sides, 2 only an outer box, 3 rows and sides, and 4 columns
    // and sides. With rowHeight 4, the row lines fall at y 5, 9 and 13, and the column lines at x
    // 13, 24 and 35.
    const bool rows = style == 1 || style == 3;
    const bool columns = style == 1 || style == 4;
    if (rows) {
        for (int y = top + rowHeight; y <= bottom; y += rowHeight)
            painter.drawLine(left, y, right, y);
    }
    if (columns) {
        for (int x = left + 11; x < right; x += 11)
            painter.drawLine(x, top, x, bottom);
    }
    if (style == 2)
        painter.drawRect(left, top, right - left, bottom - top);
    if (style == 1 || style == 3 || style == 4) {
        painter.drawLine(left, top, left, bottom);
        painter.drawLine(right, top, right, bottom);
    }
    painter.end();
    return QIcon(picture);
}

} // namespace

PrintSettingsWindow::PrintSettingsWindow(Setup setup, Prompter &prompter, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_setup(std::move(setup))
    , m_prompter(prompter)
    , m_titleFont(QStringLiteral("宋体"), 18)
{
    setObjectName(QStringLiteral("超级列表框打印预览设置"));
    setWindowTitle(QStringLiteral("超级列表框打印预览设置"));
    // Closing deletes the window, so preview and cancel both end its life through close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(607, 434);
    // Controls must exist before loadPrintSettings writes into them.
    buildControls();
    loadPrintSettings();
    m_title->setFocus();
}

void PrintSettingsWindow::buildControls()
{
    // Left column: the columns, the serial column, the computed columns and the remark.
    addLabel(this, QStringLiteral("选择要打印的列:"), 8, 6, 170);
    m_columns = named(new QListWidget(this), QStringLiteral("显示列表框"));
    m_columns->setGeometry(8, 28, 170, 156);
    // Each check change on a printed column adds or removes the matching statistics entry.
    connect(m_columns, &QListWidget::itemChanged, this, &PrintSettingsWindow::togglePrintColumn);

    m_serial = named(new QCheckBox(QStringLiteral("增加序号列"), this), QStringLiteral("序号"));
    m_serial->setGeometry(8, 190, 170, 22);

    addLabel(this, QStringLiteral("添加自定义列:"), 8, 218, 100);
    auto *add = named(new QPushButton(QStringLiteral("添加"), this), QStringLiteral("添加"));
    add->setGeometry(112, 216, 66, 26);
    connect(add, &QPushButton::clicked, this, &PrintSettingsWindow::openCustomColumnDialog);
    m_customColumnTitles = named(new QListWidget(this), QStringLiteral("新列列表框"));
    m_customColumnTitles->setGeometry(8, 246, 170, 58);
    m_customColumnMenu = named(new QMenu(this), QStringLiteral("右键菜单"));
    QAction *remove = m_customColumnMenu->addAction(QStringLiteral("删除"));
    remove->setObjectName(QStringLiteral("删除"));
    connect(remove, &QAction::triggered, this, &PrintSettingsWindow::deleteCustomColumn);
    // Mouse events of an item view reach its viewport, not the list itself, so the filter watches
    // the viewport.
    m_customColumnTitles->viewport()->installEventFilter(this);

    addLabel(this, QStringLiteral("备注:"), 8, 308, 170);
    m_remark = named(new QPlainTextEdit(this), QStringLiteral("备注"));
    m_remark->setGeometry(8, 330, 170, 60);

    // Middle column: texts, fonts and page numbers, totals.
    addLabel(this, QStringLiteral("打印标题:"), 186, 6, 200);
    m_title = named(new QLineEdit(this), QStringLiteral("标题"));
    m_title->setGeometry(186, 28, 204, 24);
    addLabel(this, QStringLiteral("打印日期:"), 186, 56, 200);
    m_date = named(new QLineEdit(this), QStringLiteral("日期"));
    m_date->setGeometry(186, 78, 204, 24);

    auto *font = named(new QPushButton(QStringLiteral("标题字体"), this), QStringLiteral("字体"));
    font->setGeometry(186, 108, 90, 26);
    connect(font, &QPushButton::clicked, this, &PrintSettingsWindow::chooseTitleFont);

    addLabel(this, QStringLiteral("字体大小:"), 186, 140, 66, 24);
    // Preset to 30; restored choices can replace it.
    m_fontSize = named(new QLineEdit(QStringLiteral("30"), this), QStringLiteral("字体大小"));
    m_fontSize->setGeometry(252, 140, 44, 24);
    addLabel(this, QStringLiteral("(可为空)"), 300, 140, 90, 24);
    addLabel(this, QStringLiteral("每页行数:"), 186, 170, 66, 24);
    m_rowsPerPage = named(new QLineEdit(this), QStringLiteral("行数"));
    m_rowsPerPage->setGeometry(252, 170, 44, 24);
    addLabel(this, QStringLiteral("(空为自动分页)"), 300, 170, 96, 24);
    addLabel(this, QStringLiteral("页号位置:"), 186, 200, 66, 24);
    m_pageNumber = named(new QComboBox(this), QStringLiteral("页号位置"));
    m_pageNumber->setGeometry(252, 200, 110, 24);
    m_pageNumber->addItems({QStringLiteral("无页号"), QStringLiteral("上左"), QStringLiteral("上中"), QStringLiteral("上右"),
                            QStringLiteral("下左"), QStringLiteral("下中"), QStringLiteral("下右")});
    // No page-number position is selected until stored choices set one; choices() then reports -1.
    m_pageNumber->setCurrentIndex(-1);

    buildTotalsGroup();
    buildPaperGroup();
    buildLineGroup();
    buildColourGroup();

    m_save = named(new QCheckBox(QStringLiteral("保存配置"), this), QStringLiteral("保存配置"));
    m_save->setGeometry(8, 402, 110, 24);
    m_save->setChecked(true);
    auto *preview = named(new QPushButton(QStringLiteral("打印预览"), this), QStringLiteral("打印预览"));
    preview->setGeometry(412, 398, 90, 30);
    preview->setDefault(true);
    connect(preview, &QPushButton::clicked, this, &PrintSettingsWindow::startPrintPreview);
    auto *cancel = named(new QPushButton(QStringLiteral("取消"), this), QStringLiteral("取消"));
    cancel->setGeometry(508, 398, 90, 30);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void PrintSettingsWindow::buildTotalsGroup()
{
    // At 72 high the box shows just the three radios; chooseStatisticsTotals grows it to
    // StatisticsGroupHeight.
    m_totalsGroup = named(new QGroupBox(QStringLiteral("合计/统计行:"), this), QStringLiteral("分组框3"));
    m_totalsGroup->setGeometry(186, 228, 204, 72);
    m_noTotals = named(new QRadioButton(QStringLiteral("不打印"), m_totalsGroup), QStringLiteral("不打合计"));
    m_noTotals->setGeometry(8, 20, 84, 22);
    m_countTotals = named(new QRadioButton(QStringLiteral("打印合计"), m_totalsGroup), QStringLiteral("打合计"));
    m_countTotals->setGeometry(96, 20, 100, 22);
    m_statisticsTotals = named(new QRadioButton(QStringLiteral("打印统计"), m_totalsGroup), QStringLiteral("打统计"));
    m_statisticsTotals->setGeometry(8, 44, 100, 22);
    m_noTotals->setChecked(true);
    // Both 不打印 and 打印合计 only disable the statistics list.
    connect(m_noTotals, &QRadioButton::clicked, this, &PrintSettingsWindow::chooseNoTotals);
    connect(m_countTotals, &QRadioButton::clicked, this, &PrintSettingsWindow::chooseNoTotals);
    connect(m_statisticsTotals, &QRadioButton::clicked, this, &PrintSettingsWindow::chooseStatisticsTotals);
    // Placed below the box's starting height, and hidden and disabled until 打印统计 is chosen.
    m_statistics = named(new QListWidget(m_totalsGroup), QStringLiteral("统计列表框"));
    m_statistics->setGeometry(8, 70, 188, 86);
    m_statistics->setEnabled(false);
    m_statistics->hide();
}

void PrintSettingsWindow::buildPaperGroup()
{
    auto *group = new QGroupBox(QStringLiteral("纸张设置:"), this);
    group->setGeometry(398, 4, 201, 76);
    addLabel(group, QStringLiteral("纸张:"), 8, 22, 36, 24);
    m_paper = named(new QComboBox(group), QStringLiteral("纸张"));
    m_paper->setGeometry(44, 22, 150, 24);
    m_paper->addItems({QStringLiteral("默认纸"), QStringLiteral("A3纸(297x420毫米)"), QStringLiteral("A4纸(210x297毫米)"),
                       QStringLiteral("A5纸(148x210毫米)"), QStringLiteral("B4纸(250x354毫米)"),
                       QStringLiteral("B5纸(182x257毫米)"), QStringLiteral("四开(215x275毫米)"),
                       QStringLiteral("十六开(146x215毫米)"), QStringLiteral("三十二开(97x151毫米)")});
    // Neither paper nor orientation is chosen at first; choices() then leaves orientation at the
    // PrintChoices default.
    m_paper->setCurrentIndex(-1);
    m_portrait = named(new QRadioButton(QStringLiteral("纵向"), group), QStringLiteral("类别4"));
    m_portrait->setGeometry(8, 50, 80, 22);
    m_landscape = named(new QRadioButton(QStringLiteral("横向"), group), QStringLiteral("类别3"));
    m_landscape->setGeometry(100, 50, 80, 22);
}

void PrintSettingsWindow::buildLineGroup()
{
    auto *group = new QGroupBox(QStringLiteral("线条类别:"), this);
    group->setGeometry(398, 82, 201, 66);
    m_lineGroup = new QButtonGroup(this);
    const QString names[4] = {QStringLiteral("线型1"), QStringLiteral("类别2"), QStringLiteral("线型3"), QStringLiteral("线型4")};
    for (int i = 0; i < 4; ++i) {
        auto *radio = named(new QRadioButton(group), names[i]);
        radio->setIcon(lineStyleIcon(i + 1));
        radio->setIconSize(QSize(48, 18));
        radio->setGeometry(i % 2 == 0 ? 8 : 100, i < 2 ? 18 : 40, 86, 22);
        // Button ids 1 to 4 are the line styles, matching each radio's icon.
        m_lineGroup->addButton(radio, i + 1);
        m_lineStyles[std::size_t(i)] = radio;
    }
    // Style 1 is checked by default, so checkedId is normally at least 1.
    m_lineStyles[0]->setChecked(true);
}

void PrintSettingsWindow::buildColourGroup()
{
    auto *group = new QGroupBox(QStringLiteral("背景颜色设置:"), this);
    group->setGeometry(398, 150, 201, 242);
    m_defaultColours = named(new QCheckBox(QStringLiteral("默认色"), group), QStringLiteral("默认色"));
    m_defaultColours->setGeometry(8, 20, 90, 22);
    m_builtInColours = named(new QCheckBox(QStringLiteral("自带配色"), group), QStringLiteral("自配色"));
    m_builtInColours->setGeometry(100, 20, 96, 22);
    m_customRows = named(new QCheckBox(QStringLiteral("自定义行"), group), QStringLiteral("自定义行"));
    m_customRows->setGeometry(8, 42, 90, 22);
    m_customColumnColours = named(new QCheckBox(QStringLiteral("自定义列"), group), QStringLiteral("自定义列"));
    m_customColumnColours->setGeometry(100, 42, 96, 22);
    connect(m_defaultColours, &QCheckBox::clicked, this, &PrintSettingsWindow::chooseDefaultColours);
    connect(m_builtInColours, &QCheckBox::clicked, this, &PrintSettingsWindow::chooseBuiltInColours);
    connect(m_customRows, &QCheckBox::clicked, this, &PrintSettingsWindow::chooseCustomRowColours);
    connect(m_customColumnColours, &QCheckBox::clicked, this, &PrintSettingsWindow::chooseCustomColumnColours);

    // Pickers 0 to 2 serve the rows (title, odd, even) and 3 to 5 the columns; setPickersEnabled(0
    // or 3) depends on this order.
    const QString names[6] = {QStringLiteral("标题颜色"), QStringLiteral("奇行色"), QStringLiteral("偶行色"),
                              QStringLiteral("标题颜色1"), QStringLiteral("奇列色"), QStringLiteral("偶列色")};
    const QString captions[6] = {QStringLiteral("标题行颜色:"), QStringLiteral("奇数行颜色:"), QStringLiteral("偶数行颜色:"),
                                 QStringLiteral("标题行颜色:"), QStringLiteral("奇数列颜色:"), QStringLiteral("偶数列颜色:")};
    addLabel(group, QStringLiteral("----- 自定义行 -----"), 8, 66, 185, 18)->setAlignment(Qt::AlignCenter);
    addLabel(group, QStringLiteral("------ 自定义列 ------"), 8, 154, 185, 18)->setAlignment(Qt::AlignCenter);
    for (int i = 0; i < 6; ++i) {
        // For example, i = 4 gives 174 + 1 * 22 = 196.
        const int y = (i < 3 ? 86 : 174) + (i % 3) * 22;
        addLabel(group, captions[i], 16, y, 84);
        auto *picker = named(new ColourButton(m_prompter, group), names[i]);
        picker->setGeometry(104, y, 60, 20);
        picker->setEnabled(false);
        m_pickers[std::size_t(i)] = picker;
    }
}

bool PrintSettingsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The menu of 新列列表框 opens when the right button is let go.
    if (watched == m_customColumnTitles->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            m_customColumnMenu->popup(mouse->globalPosition().toPoint());
            // Returning true consumes the release so the view does not handle it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PrintSettingsWindow::loadPrintSettings()
{
    // Blocked so that listing the columns as checked does not call togglePrintColumn, which leaves
    // the statistics list empty at the start.
    m_columns->blockSignals(true);
    for (const QString &title : m_setup.columnTitles)
        addCheckItem(m_columns, title, Qt::Checked);
    m_columns->blockSignals(false);
    // Without restore, every other control keeps its built default, including an empty date.
    if (!m_setup.restore)
        return;
    m_date->setText(QStringLiteral("打印日期:") + dateText(QDate::currentDate()));
    m_customColumns.clear();
    if (!m_setup.settings)
        return;
    const std::unique_ptr<QSettings> settings = m_setup.settings();
    // Loading starts from the present control state, so any field the loader leaves alone keeps
    // the window's current value.
    PrintChoices stored = choices();
    // Nothing is applied when loading reports failure.
    if (::loadPrintSettings(*settings, stored))
        applyChoices(stored);
}

void PrintSettingsWindow::applyChoices(const PrintChoices &c)
{
    m_title->setText(c.title);
    m_remark->setPlainText(c.remark);
    m_fontSize->setText(c.fontSizeText);
    m_rowsPerPage->setText(c.rowsPerPageText);
    // An index of -1 clears the selection.
    m_pageNumber->setCurrentIndex(c.pageNumberPosition);
    m_paper->setCurrentIndex(c.paper);
    m_serial->setChecked(c.serialColumn);
    (c.orientation == 0 ? m_portrait : m_landscape)->setChecked(true);
    // The colour checks settle as a group, in this order.
    if (c.defaultColours) {
        m_defaultColours->setChecked(true);
        // setChecked does not emit clicked, so the handler is called directly to uncheck the other
        // colour checks and set the pickers.
        chooseDefaultColours(true);
    } else if (c.builtInColours) {
        m_builtInColours->setChecked(true);
        chooseBuiltInColours(true);
    }
    if (c.customRowColours) {
        m_customRows->setChecked(true);
        setPickersEnabled(0, true);
        chooseCustomRowColours(true);
    } else if (c.customColumnColours) {
        m_customColumnColours->setChecked(true);
        setPickersEnabled(3, true);
        chooseCustomColumnColours(true);
    }
    // All six colours are applied whatever the checks are, so disabled pickers still hold their
    // stored colours.
    for (std::size_t i = 0; i < m_pickers.size(); ++i)
        m_pickers[i]->setColour(c.colours[i]);
}

PrintChoices PrintSettingsWindow::choices() const
{
    PrintChoices c;
    c.title = m_title->text();
    c.date = m_date->text();
    c.remark = m_remark->toPlainText();
    c.fontSizeText = m_fontSize->text();
    c.rowsPerPageText = m_rowsPerPage->text();
    c.pageNumberPosition = m_pageNumber->currentIndex();
    c.paper = m_paper->currentIndex();
    if (m_portrait->isChecked())
        c.orientation = 0;
    else if (m_landscape->isChecked())
        c.orientation = 1;
    // checkedId is -1 when no button is checked, and that is stored as 0.
    c.lineStyle = std::max(0, m_lineGroup->checkedId());
    c.totals = m_statisticsTotals->isChecked() ? PrintChoices::Totals::Statistics
               : m_countTotals->isChecked()   ? PrintChoices::Totals::Count
                                              : PrintChoices::Totals::None;
    // Read even when 打印统计 is not chosen.
    c.statisticsTitles = checkedTitles(m_statistics);
    c.defaultColours = m_defaultColours->isChecked();
    c.builtInColours = m_builtInColours->isChecked();
    c.customRowColours = m_customRows->isChecked();
    c.customColumnColours = m_customColumnColours->isChecked();
    for (std::size_t i = 0; i < m_pickers.size(); ++i)
        c.colours[i] = m_pickers[i]->colour();
    c.serialColumn = m_serial->isChecked();
    c.saveSettings = m_save->isChecked();
    // Printed columns are recorded as their indexes in m_columns, in list order.
    for (int i = 0; i < m_columns->count(); ++i) {
        if (m_columns->item(i)->checkState() == Qt::Checked)
            c.printedColumns.push_back(i);
    }
    c.titleFont.name = m_titleFont.family();
    c.titleFont.bold = m_titleFont.bold() ? QStringLiteral("1") : QStringLiteral("0");
    // pointSize is -1 for a font sized in pixels, so pointSizeF is tried and truncated, and the
    // result is at least 1. For example, an 18-point font gives "18".
    const int points = m_titleFont.pointSize() > 0 ? m_titleFont.pointSize() : int(m_titleFont.pointSizeF());
    c.titleFont.size = QString::number(std::max(points, 1));
    return c;
}

// Titles of the checked items in list order; an empty list gives an empty result.
QStringList PrintSettingsWindow::checkedTitles(const QListWidget *list) const
{
    QStringList titles;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            titles.append(list->item(i)->text());
    }
    return titles;
}

void PrintSettingsWindow::startPrintPreview()
{
    const PrintChoices c = choices();
    // The settings are kept even when a check below stops the preview.
    if (m_setup.settings) {
        const std::unique_ptr<QSettings> settings = m_setup.settings();
        savePrintSettings(*settings, c);
    }
    // A non-empty problem text stops the preview and leaves the window open.
    const QString problem = printChoicesProblem(c);
    if (!problem.isEmpty()) {
        m_prompter.message(QStringLiteral("错误"), problem, MessageIcon::Critical);
        return;
    }
    // The list font size and the computed columns are passed alongside the choices.
    const ReportOptions options = makeReportOptions(c, m_setup.listFontPointSize, m_customColumns);
    if (m_setup.preview)
        m_setup.preview(options);
    close();
}

void PrintSettingsWindow::chooseTitleFont()
{
    // A cancelled prompt keeps the present title font.
    if (const std::optional<QFont> font = m_prompter.font(QStringLiteral("选择字体"), m_titleFont))
        m_titleFont = *font;
}

void PrintSettingsWindow::togglePrintColumn(QListWidgetItem *item)
{
    // Checking appends an unchecked statistics entry at the end. Unchecking removes every entry
    // with that title.
    if (item->checkState() == Qt::Checked)
        addCheckItem(m_statistics, item->text(), Qt::Unchecked);
    else
        removeStatisticsItems(item->text());
}

void PrintSettingsWindow::removeStatisticsItems(const QString &title)
{
    // Walks backwards so that taking an item does not shift the indexes still to be visited.
    for (int i = m_statistics->count() - 1; i >= 0; --i) {
        if (m_statistics->item(i)->text() == title)
            delete m_statistics->takeItem(i);
    }
}

void PrintSettingsWindow::chooseNoTotals()
{
    m_statistics->setEnabled(false);
}

void PrintSettingsWindow::chooseStatisticsTotals()
{
    m_statistics->setEnabled(true);
    // Rebuilt from scratch: checked printed columns first, then computed column titles, all
    // unchecked, so earlier ticks are lost.
    m_statistics->clear();
    QStringList titles = checkedTitles(m_columns);
    for (int i = 0; i < m_customColumnTitles->count(); ++i)
        titles.append(m_customColumnTitles->item(i)->text());
    for (const QString &title : titles)
        addCheckItem(m_statistics, title, Qt::Unchecked);
    m_totalsGroup->resize(m_totalsGroup->width(), StatisticsGroupHeight);
    m_statistics->show();
}

void PrintSettingsWindow::setPickersEnabled(int first, bool enabled)
{
    // Three pickers from first: 0 gives the row pickers, 3 the column pickers.
    for (int i = first; i < first + 3; ++i)
        m_pickers[std::size_t(i)]->setEnabled(enabled);
}

void PrintSettingsWindow::chooseDefaultColours(bool checked)
{
    // Unchecking changes nothing else, so all four colour checks can end up off.
    if (!checked)
        return;
    m_builtInColours->setChecked(false);
    m_customRows->setChecked(false);
    m_customColumnColours->setChecked(false);
    setPickersEnabled(0, false);
    setPickersEnabled(3, false);
}

void PrintSettingsWindow::chooseBuiltInColours(bool checked)
{
    if (!checked)
        return;
    setPickersEnabled(0, false);
    setPickersEnabled(3, false);
    m_customRows->setChecked(false);
    m_customColumnColours->setChecked(false);
    m_defaultColours->setChecked(false);
}

void PrintSettingsWindow::chooseCustomRowColours(bool checked)
{
    if (checked) {
        m_customColumnColours->setChecked(false);
        m_defaultColours->setChecked(false);
        m_builtInColours->setChecked(false);
        setPickersEnabled(3, false);
    }
    // Unchecking only disables the row pickers; the other checks are left as they are.
    setPickersEnabled(0, checked);
}

void PrintSettingsWindow::chooseCustomColumnColours(bool checked)
{
    if (checked) {
        m_customRows->setChecked(false);
        m_defaultColours->setChecked(false);
        m_builtInColours->setChecked(false);
        setPickersEnabled(0, false);
    }
    setPickersEnabled(3, checked);
}

void PrintSettingsWindow::openCustomColumnDialog()
{
    // The dialog offers only the printed columns checked at this moment.
    auto *dialog = new CustomColumnDialog(checkedTitles(m_columns), m_prompter, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The title and formula are read on acceptance and passed to addCustomColumn; open() returns
    // at once.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { addCustomColumn(dialog->title(), dialog->formula()); });
    dialog->open();
}

void PrintSettingsWindow::addCustomColumn(const QString &title, const QString &formula)
{
    // Entries of m_customColumns stay in the same order as the rows of 新列列表框, so
    // deleteCustomColumn can use one row index for both.
    m_customColumns.append(title, formula);
    m_customColumnTitles->addItem(title);
    // Each new computed column is also offered, unchecked, in the statistics list.
    addCheckItem(m_statistics, title, Qt::Unchecked);
}

void PrintSettingsWindow::deleteCustomColumn()
{
    const int row = m_customColumnTitles->currentRow();
    QListWidgetItem *item = row >= 0 ? m_customColumnTitles->item(row) : nullptr;
    // The current row must also be selected; otherwise only the message is shown.
    if (!item || !item->isSelected()) {
        m_prompter.message(QStringLiteral("提示"), QStringLiteral("没有选择任何要删除的列名！"), MessageIcon::Information);
        return;
    }
    // The statistics entries go by title, then the computed column and its list row by index.
    removeStatisticsItems(item->text());
    m_customColumns.removeAt(row);
    delete m_customColumnTitles->takeItem(row);
}
