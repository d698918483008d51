/*
 * Drives the print flow of a report-style list: printListView opens a PrintSettingsWindow, whose
 * widgets the tests find by object name, and its 打印预览 button stores the choices in the user
 * QSettings, checks them and opens a ReportPreviewDialog. Messages go to a ScriptedPrompter, so
 * each refusal shows up as a "title|text" line in its transcript instead of a dialog. initTestCase
 * points the user settings at a temporary directory and init clears them, so every test starts
 * with nothing stored. The tests cover the window's first state, saving and restoring, refusals,
 * the colour and statistics controls, the formula dialog, the pages and PDF of a preview, very
 * long lists, a list that is no report, and the print entries of the main window.
 */
#include "common/ui/lists/list_view.h"
#include "common/ui/lists/row_store_model.h"
#include "common/ui/testing/scripted_prompter.h"
#include "ledgers/ui/detail_list_menu.h"
#include "reports/ui/colour_button.h"
#include "reports/ui/custom_column_dialog.h"
#include "reports/ui/print_settings_window.h"
#include "reports/ui/printing.h"
#include "reports/ui/report_preview_dialog.h"
#include "reports/ui/reports.h"
#include "reports/ui/reports_installer.h"
#include "tests/ledgers/ui/ledger_window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A report-style list of the ledger's kind with four columns, the second one hidden.
struct ListWindow {
    // The window is declared first because the list takes it as parent and the model takes the
    // list; Qt parenting then deletes all three with the window.
    QWidget window;
    ListView *list = new ListView(&window);
    RowStoreModel *model = new RowStoreModel({u"日期"_s, u"名称"_s, u"单价"_s, u"数量"_s}, list);

    // Dates cycle through days 1 to 28, and 单价 is i + 1.5 with 数量 always 2, so sums of the rows
    // are easy to work out by hand.
    explicit ListWindow(int rows = 3)
    {
        list->setModel(model);
        // The store has four columns to match the four headers of the model.
        RowStore store(4);
        for (int i = 0; i < rows; ++i)
            store.appendRow(QStringList{u"2024年1月%1日"_s.arg(i % 28 + 1), u"鞋底%1"_s.arg(i), QString::number(i + 1.5), u"2"_s});
        model->setRows(std::move(store));
        // Width 0 hides 名称; opensInItsInitialState shows the hidden column is still offered and
        // checked.
        list->setColumnWidth(1, 0);
        window.resize(600, 400);
    }
};

// printing takes the prompter by reference, so the prompter must be declared first: it is built
// before printing and destroyed after it.
struct Session {
    ScriptedPrompter prompter;
    Printing printing{prompter};

    // settingsWindow returns null once the window is gone, as several tests check with
    // QTRY_VERIFY; find and the helpers using it dereference it, so use them only while the window
    // is open.
    PrintSettingsWindow *settings() const { return printing.settingsWindow(); }
    template <typename T>
    T *find(const QString &name) const { return settings()->findChild<T *>(name); }
    QListWidget *columns() const { return find<QListWidget>(u"显示列表框"_s); }
    QListWidget *statistics() const { return find<QListWidget>(u"统计列表框"_s); }
    QPushButton *button(const QString &name) const { return find<QPushButton>(name); }
    QStringList itemTexts(const QListWidget *list) const
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
        return texts;
    }
    // Checking an item of 显示列表框 is enough to drive the window: the statistics list follows these
    // check states.
    void setChecked(int column, bool checked) const
    {
        columns()->item(column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
};

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT

private:
    // The directory lives as long as the test object, so the settings path set in initTestCase
    // stays valid through every test.
    QTemporaryDir m_settingsDir;

    // Organisation and application name pick the settings store; the tests read back what Printing
    // wrote, so they must be the same store Printing uses.
    static QSettings userSettings()
    {
        return QSettings(QSettings::UserScope, u"Zelquor"_s, u"Zelquor进销存"_s);
    }

private slots:
    void initTestCase()
    {
        // Test mode keeps QStandardPaths away from the real user folders.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_settingsDir.isValid());
        // Both formats are redirected, so whichever one Printing uses lands in the temporary
        // directory.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    void init()
    {
        QSettings settings = userSettings();
        // Clearing before each test keeps a configuration saved by one test from filling the next
        // test's window.
        settings.clear();
    }

    void opensInItsInitialState()
    {
        ListWindow list;
        Session s;
        s.printing.printListView(list.list);
        PrintSettingsWindow *w = s.settings();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), u"超级列表框打印预览设置"_s);
        // The fixed size of the window, and below the items and defaults it starts with when
        // nothing is stored.
        QCOMPARE(w->size(), QSize(607, 434));
        QCOMPARE(s.itemTexts(s.columns()), (QStringList{u"日期"_s, u"名称"_s, u"单价"_s, u"数量"_s}));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(s.columns()->item(i)->checkState(), Qt::Checked); // the hidden column too
        QVERIFY(s.find<QLineEdit>(u"日期"_s)->text().startsWith(u"打印日期:"_s));
        QVERIFY(s.find<QLineEdit>(u"日期"_s)->text().endsWith(u"日"_s));
        QCOMPARE(s.find<QLineEdit>(u"字体大小"_s)->text(), u"30"_s);
        QCOMPARE(s.find<QLineEdit>(u"行数"_s)->text(), QString());
        // An index of -1 means no entry is chosen yet, although the combo holds 7 entries.
        QCOMPARE(s.find<QComboBox>(u"页号位置"_s)->currentIndex(), -1);
        QCOMPARE(s.find<QComboBox>(u"页号位置"_s)->count(), 7);
        QCOMPARE(s.find<QComboBox>(u"纸张"_s)->currentIndex(), -1);
        QCOMPARE(s.find<QComboBox>(u"纸张"_s)->itemText(8), u"三十二开(97x151毫米)"_s);
        QVERIFY(!s.find<QRadioButton>(u"类别4"_s)->isChecked());
        QVERIFY(!s.find<QRadioButton>(u"类别3"_s)->isChecked());
        QVERIFY(s.find<QRadioButton>(u"线型1"_s)->isChecked());
        QVERIFY(s.find<QRadioButton>(u"不打合计"_s)->isChecked());
        QVERIFY(!s.statistics()->isEnabled());
        QVERIFY(s.find<QCheckBox>(u"保存配置"_s)->isChecked());
        QVERIFY(!s.find<QCheckBox>(u"序号"_s)->isChecked());
        for (const QString &name : {u"标题颜色"_s, u"奇行色"_s, u"偶行色"_s, u"标题颜色1"_s, u"奇列色"_s, u"偶列色"_s}) {
            QVERIFY(!s.find<ColourButton>(name)->isEnabled());
            QCOMPARE(s.find<ColourButton>(name)->colour(), White);
        }
        for (const QString &name : {u"默认色"_s, u"自配色"_s, u"自定义行"_s, u"自定义列"_s})
            QVERIFY(!s.find<QCheckBox>(name)->isChecked());
        // the same list's entry again keeps the one window
        s.printing.printListView(list.list);
        // A second call for the same list reuses the open window rather than making another.
        QCOMPARE(s.settings(), w);
    }

    void settingsAreSavedAndRestored()
    {
        ListWindow list;
        {
            Session s;
            s.printing.printListView(list.list);
            s.find<QLineEdit>(u"标题"_s)->setText(u"一月销售"_s);
            s.find<QPlainTextEdit>(u"备注"_s)->setPlainText(u"经手人: 张三"_s);
            s.find<QLineEdit>(u"字体大小"_s)->setText(u"12.9"_s);
            s.find<QLineEdit>(u"行数"_s)->setText(u"20"_s);
            s.find<QComboBox>(u"页号位置"_s)->setCurrentIndex(5);
            s.find<QComboBox>(u"纸张"_s)->setCurrentIndex(2);
            s.find<QRadioButton>(u"类别4"_s)->setChecked(true);
            s.find<QCheckBox>(u"序号"_s)->setChecked(true);
            // click, unlike setChecked, also emits clicked, so the window enables the row colour
            // pickers as it would for the user.
            s.find<QCheckBox>(u"自定义行"_s)->click();
            // The queued colour answers the picker that the next click opens.
            s.prompter.answerColour(QColor(10, 20, 30));
            s.find<ColourButton>(u"奇行色"_s)->click();
            s.button(u"打印预览"_s)->click();
            QVERIFY(s.prompter.messageTexts().isEmpty());
            QVERIFY(s.printing.preview());
            // Polls the event loop until the settings window has closed after the preview opened.
            QTRY_VERIFY(!s.settings());
            s.printing.preview()->close();
        }
        QSettings stored = userSettings();
        QCOMPARE(stored.value(u"打印设置/ID"_s).toInt(), 1);
        // Colours are stored as the integer that colourRef gives, so the stored value is compared
        // as a qint64.
        QCOMPARE(stored.value(u"打印设置/奇行"_s).toLongLong(), qint64(colourRef(10, 20, 30)));

        Session s;
        s.printing.printListView(list.list);
        QCOMPARE(s.find<QLineEdit>(u"标题"_s)->text(), u"一月销售"_s);
        QCOMPARE(s.find<QPlainTextEdit>(u"备注"_s)->toPlainText(), u"经手人: 张三"_s);
        QCOMPARE(s.find<QLineEdit>(u"字体大小"_s)->text(), u"12.9"_s);
        QCOMPARE(s.find<QLineEdit>(u"行数"_s)->text(), u"20"_s);
        QCOMPARE(s.find<QComboBox>(u"页号位置"_s)->currentIndex(), 5);
        QCOMPARE(s.find<QComboBox>(u"纸张"_s)->currentIndex(), 2);
        QVERIFY(s.find<QRadioButton>(u"类别4"_s)->isChecked());
        QVERIFY(s.find<QCheckBox>(u"序号"_s)->isChecked());
        QVERIFY(s.find<QCheckBox>(u"自定义行"_s)->isChecked());
        QVERIFY(s.find<ColourButton>(u"奇行色"_s)->isEnabled());
        QVERIFY(!s.find<ColourButton>(u"奇列色"_s)->isEnabled());
        QCOMPARE(s.find<ColourButton>(u"奇行色"_s)->colour(), colourRef(10, 20, 30));

        // Without 保存配置 only the gate is written, and the next window starts afresh.
        s.find<QCheckBox>(u"保存配置"_s)->setChecked(false);
        // With 保存配置 off, the preview still opens; the title stored earlier stays in the settings,
        // yet the next window starts empty.
        s.button(u"打印预览"_s)->click();
        s.printing.preview()->close();
        Session next;
        next.printing.printListView(list.list);
        QCOMPARE(next.find<QLineEdit>(u"标题"_s)->text(), QString());
        QVERIFY(!next.find<QCheckBox>(u"自定义行"_s)->isChecked());
        QCOMPARE(userSettings().value(u"打印设置/标题"_s).toString(), u"一月销售"_s);
    }

    void overAnOpenPreviewTheWindowStartsEmpty()
    {
        ListWindow list;
        Session s;
        s.printing.printListView(list.list);
        s.find<QLineEdit>(u"标题"_s)->setText(u"清单"_s);
        s.button(u"打印预览"_s)->click();
        // The preview must be active before the second printListView, which then opens an empty
        // window with no columns; previewing that is refused with the no-column error.
        QVERIFY(QTest::qWaitForWindowActive(s.printing.preview()));
        s.printing.printListView(list.list);
        QCOMPARE(s.columns()->count(), 0);
        QCOMPARE(s.find<QLineEdit>(u"标题"_s)->text(), QString());
        s.button(u"打印预览"_s)->click();
        QCOMPARE(s.prompter.transcript(), QStringList{u"错误|没有选择要进行打印的列！"_s});
        s.printing.preview()->close();
    }

    void statisticsListFollowsTheColumns()
    {
        ListWindow list;
        Session s;
        s.printing.printListView(list.list);
        // Unchecking 日期 drops it from the statistics list; checking it again appends it at the
        // end, so the list goes from 名称 单价 数量 to 单价 数量 日期 once 名称 is unchecked.
        s.setChecked(0, false);
        s.find<QRadioButton>(u"打统计"_s)->click();
        QVERIFY(s.statistics()->isEnabled());
        QVERIFY(s.statistics()->isVisibleTo(s.settings()));
        // The group box keeps 164 in height whether statistics are on or off.
        QCOMPARE(s.find<QGroupBox>(u"分组框3"_s)->height(), 164);
        QCOMPARE(s.itemTexts(s.statistics()), (QStringList{u"名称"_s, u"单价"_s, u"数量"_s}));
        s.setChecked(0, true);
        s.setChecked(1, false);
        QCOMPARE(s.itemTexts(s.statistics()), (QStringList{u"单价"_s, u"数量"_s, u"日期"_s}));
        s.settings()->addCustomColumn(u"金额"_s, u"[单价]*[数量]"_s);
        QCOMPARE(s.itemTexts(s.statistics()).last(), u"金额"_s);
        // A computed column joins the statistics list last and unchecked.
        QCOMPARE(s.statistics()->item(3)->checkState(), Qt::Unchecked);

        // Choosing 打印合计 keeps the items but disables the list; the group keeps its height.
        s.find<QRadioButton>(u"打合计"_s)->click();
        QVERIFY(!s.statistics()->isEnabled());
        QCOMPARE(s.statistics()->count(), 4);
        QCOMPARE(s.find<QGroupBox>(u"分组框3"_s)->height(), 164);

        // Removing a computed column removes it from the statistics as well.
        auto *titles = s.find<QListWidget>(u"新列列表框"_s);
        // The first action of the context menu deletes the selected computed column; triggered
        // again with nothing left to select it only prompts.
        titles->setCurrentRow(0);
        s.find<QMenu>(u"右键菜单"_s)->actions().first()->trigger();
        QCOMPARE(titles->count(), 0);
        QCOMPARE(s.settings()->customColumns().size(), 0);
        QCOMPARE(s.itemTexts(s.statistics()), (QStringList{u"单价"_s, u"数量"_s, u"日期"_s}));
        s.find<QMenu>(u"右键菜单"_s)->actions().first()->trigger();
        QCOMPARE(s.prompter.transcript(), QStringList{u"提示|没有选择任何要删除的列名！"_s});
    }

    void refusedChoicesKeepTheWindowOpen()
    {
        ListWindow list;
        Session s;
        s.printing.printListView(list.list);
        for (int i = 0; i < 4; ++i)
            s.setChecked(i, false);
        // Four refusals in a row: no printed column, no statistics column, a font size that is no
        // number, a negative row count. Each click leaves the window open and opens no preview.
        s.button(u"打印预览"_s)->click();
        s.setChecked(2, true);
        s.find<QRadioButton>(u"打统计"_s)->click();
        s.button(u"打印预览"_s)->click();
        s.statistics()->item(0)->setCheckState(Qt::Checked);
        s.find<QLineEdit>(u"字体大小"_s)->setText(u"大号"_s);
        s.button(u"打印预览"_s)->click();
        // An empty font size is accepted, since the fourth message is about the rows, not the
        // font.
        s.find<QLineEdit>(u"字体大小"_s)->setText(QString());
        s.find<QLineEdit>(u"行数"_s)->setText(u"-2"_s);
        s.button(u"打印预览"_s)->click();
        const QStringList transcript = s.prompter.transcript();
        QCOMPARE(transcript.size(), 4);
        QCOMPARE(transcript[0], u"错误|没有选择要进行打印的列！"_s);
        QCOMPARE(transcript[1], u"错误|没有选择要进行统计的列！"_s);
        QVERIFY(transcript[2].startsWith(u"错误|字体大小"_s));
        QVERIFY(transcript[3].startsWith(u"错误|每页行数"_s));
        // Refusals of this kind use the critical icon; a list that is no report gets the
        // information icon instead.
        QCOMPARE(s.prompter.calls()[0].icon, MessageIcon::Critical);
        QVERIFY(s.settings());
        QVERIFY(!s.printing.preview());
        // the settings were stored before the checks
        QCOMPARE(userSettings().value(u"打印设置/每页行数"_s).toString(), u"-2"_s);
    }

    void colourChecksActAsAGroup()
    {
        ListWindow list;
        Session s;
        s.printing.printListView(list.list);
        auto *rows = s.find<QCheckBox>(u"自定义行"_s);
        auto *columns = s.find<QCheckBox>(u"自定义列"_s);
        auto *builtIn = s.find<QCheckBox>(u"自配色"_s);
        auto *defaults = s.find<QCheckBox>(u"默认色"_s);
        auto *oddRow = s.find<ColourButton>(u"奇行色"_s);
        auto *oddColumn = s.find<ColourButton>(u"奇列色"_s);

        // The four colour checks act as a group: checking one unchecks the others, only the
        // pickers of the checked one are enabled, and clicking a checked one leaves all four off.
        rows->click();
        QVERIFY(oddRow->isEnabled() && !oddColumn->isEnabled());
        columns->click();
        QVERIFY(!rows->isChecked() && columns->isChecked());
        QVERIFY(!oddRow->isEnabled() && oddColumn->isEnabled());
        columns->click(); // unchecked: its pickers go
        QVERIFY(!oddColumn->isEnabled());
        columns->click();
        builtIn->click();
        QVERIFY(builtIn->isChecked() && !columns->isChecked() && !oddColumn->isEnabled());
        defaults->click();
        QVERIFY(defaults->isChecked() && !builtIn->isChecked());
        defaults->click(); // all may be off
        QVERIFY(!defaults->isChecked() && !builtIn->isChecked() && !rows->isChecked() && !columns->isChecked());
    }

    void formulaDialogAddsComputedColumns()
    {
        ListWindow list;
        Session s;
        s.printing.printListView(list.list);
        // With 日期 unchecked the dialog offers three columns, 名称, 单价 and 数量, so index 2 inserts
        // [数量], the typed "*" follows, and index 1 inserts [单价], giving [数量]*[单价].
        s.setChecked(0, false);
        s.button(u"添加"_s)->click();
        auto *dialog = s.settings()->findChild<CustomColumnDialog *>(u"公式设置"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"公式设置"_s);
        QCOMPARE(dialog->size(), QSize(380, 231));
        auto *choices = dialog->findChild<QComboBox *>(u"列内容"_s);
        QCOMPARE(choices->count(), 3);
        QCOMPARE(choices->itemText(0), u"名称"_s);
        dialog->insertFormulaColumn(2);
        auto *formula = dialog->findChild<QLineEdit *>(u"公式编辑框"_s);
        formula->setText(formula->text() + u"*"_s);
        dialog->insertFormulaColumn(1);
        QCOMPARE(formula->text(), u"[数量]*[单价]"_s);
        // OK without a title for the new column is refused, and the dialog stays open.
        dialog->findChild<QPushButton *>(u"确定"_s)->click();
        QCOMPARE(s.prompter.transcript(), QStringList{u"提示|自定义列标题或者公式填写错误！"_s});
        QVERIFY(dialog->isVisible());
        dialog->findChild<QLineEdit *>(u"新列名编辑框"_s)->setText(u"金额"_s);
        dialog->findChild<QPushButton *>(u"确定"_s)->click();
        QCOMPARE(s.itemTexts(s.find<QListWidget>(u"新列列表框"_s)), QStringList{u"金额"_s});
        QCOMPARE(s.settings()->customColumns().at(0).formula, u"[数量]*[单价]"_s);
    }

    void previewShowsThePagesAndWritesAPdf()
    {
        // 60 rows at 25 a page give pages of 25, 25 and 10 rows, with the totals on the third
        // page.
        ListWindow list(60);
        Session s;
        s.printing.printListView(list.list);
        s.find<QCheckBox>(u"序号"_s)->setChecked(true);
        s.find<QLineEdit>(u"标题"_s)->setText(u"销售清单"_s);
        s.find<QLineEdit>(u"行数"_s)->setText(u"25"_s);
        s.find<QComboBox>(u"页号位置"_s)->setCurrentIndex(5);
        s.settings()->addCustomColumn(u"金额"_s, u"[单价]*[数量]"_s);
        s.find<QRadioButton>(u"打统计"_s)->click();
        s.statistics()->item(s.statistics()->count() - 1)->setCheckState(Qt::Checked);
        s.button(u"打印预览"_s)->click();

        ReportPreviewDialog *preview = s.printing.preview();
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), u"打印预览"_s);
        QVERIFY(preview->isVisible());
        // fitted to the width: pages scroll down, never sideways
        QTRY_VERIFY(preview->pageView()->verticalScrollBar()->isVisible());
        QCOMPARE(preview->pageView()->horizontalScrollBar()->maximum(), 0);
        const ReportTable &table = preview->pages().table();
        // 3 + 5 + ... + 121 (i + 1.5 times 2 for i = 0..59)
        QCOMPARE(table.text(4 + 60, table.columnCount() - 2), u"3720"_s);
        QCOMPARE(preview->pages().pageCount(), 3); // 25 rows a page, the totals and line on the third
        for (int page = 0; page < preview->pages().pageCount(); ++page) {
            const QImage image = preview->pages().pageImage(page, 60);
            QVERIFY(!image.isNull());
            int dark = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 128;
            }
            // More than 500 dark pixels tells a page with printed text from a blank one.
            QVERIFY2(dark > 500, qPrintable(u"page %1 is blank"_s.arg(page)));
        }

        QTemporaryDir out;
        const QString pdf = out.filePath(u"清单.pdf"_s);
        QVERIFY(preview->exportPdf(pdf));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A written PDF starts with the "%PDF-" header.
        QCOMPARE(file.read(5), QByteArray("%PDF-"));
        // A path in a directory that does not exist fails, and the failure is reported through the
        // prompter.
        QVERIFY(!preview->exportPdf(out.filePath(u"无此目录/清单.pdf"_s)));
        QVERIFY(s.prompter.transcript().last().startsWith(u"错误|PDF文件保存失败"_s));

        // The report's table goes with the preview.
        QPointer<ReportPreviewDialog> guard(preview);
        preview->close();
        // QPointer turns null when the dialog is deleted, so this passes only if closing the
        // preview deletes it.
        QTRY_VERIFY(!guard);
    }

    void aFullPageWithARemarkPrintsItsSumsWhole()
    {
        // 30 rows whose 数量 add up to 47497.4 (printed whole: 47497), in a column far narrower.
        ListWindow list(0);
        RowStore store(4);
        for (int i = 0; i < 30; ++i)
            store.appendRow(QStringList{u"2024年1月%1日"_s.arg(i + 1), u"鞋底"_s, u"1"_s, i < 29 ? u"1600"_s : u"1097.4"_s});
        list.model->setRows(std::move(store));
        list.list->setColumnWidth(3, 30);
        Session s;
        s.printing.printListView(list.list);
        s.find<QComboBox>(u"纸张"_s)->setCurrentIndex(2);
        s.find<QRadioButton>(u"类别4"_s)->click();
        s.find<QLineEdit>(u"行数"_s)->setText(u"30"_s);
        s.find<QPlainTextEdit>(u"备注"_s)->setPlainText(u"本表仅供对账使用"_s);
        s.find<QRadioButton>(u"打统计"_s)->click();
        const int quantity = s.itemTexts(s.statistics()).indexOf(u"数量"_s);
        QVERIFY(quantity >= 0);
        s.statistics()->item(quantity)->setCheckState(Qt::Checked);
        s.button(u"打印预览"_s)->click();

        ReportPreviewDialog *preview = s.printing.preview();
        QVERIFY(preview);
        // The remark goes on the page of the last rows: no page without data.
        QCOMPARE(preview->pages().pageCount(), 1);

        // Every text of the statistics row fits its column in the font it prints in.
        const ReportTable &table = preview->pages().table();
        int totalsRow = -1;
        for (int r = 0; r < table.rowCount(); ++r) {
            // printsWhole marks the statistics row; the loop keeps the last such row.
            if (table.printsWhole(r))
                totalsRow = r;
        }
        QVERIFY(totalsRow > 0);
        QVERIFY(table.rowTexts(totalsRow).contains(u"47497"_s));
        for (int c = 0; c < table.columnCount(); ++c) {
            const QString text = table.text(totalsRow, c);
            if (text.isEmpty())
                continue;
            const QFontMetricsF metrics(reportCellFont(table.style(totalsRow, c)));
            // Text width plus padding on both sides must fit the column, in the font that row's
            // style prints with.
            QVERIFY2(metrics.horizontalAdvance(text) + 2 * ReportCellPadding <= table.columnWidth(c),
                     qPrintable(u"%1 in a column of %2"_s.arg(text).arg(table.columnWidth(c))));
        }
        preview->close();
    }

    void aLargeListPaintsOnlyThePagesInView()
    {
        // 100000 rows give well over 1000 pages; painting only what is in view keeps the count of
        // painted pages between 1 and 3.
        ListWindow list(100000);
        Session s;
        s.printing.printListView(list.list);
        s.button(u"打印预览"_s)->click();
        ReportPreviewDialog *preview = s.printing.preview();
        QVERIFY(preview);
        QVERIFY(preview->pages().pageCount() > 1000);
        ReportPageView *view = preview->pageView();
        view->viewport()->grab();
        QVERIFY(view->paintedPages() >= 1);
        QVERIFY(view->paintedPages() <= 3);
        // After jumping to the last page, only pages near it are painted and it becomes the
        // current page.
        view->showPage(preview->pages().pageCount() - 1);
        view->viewport()->grab();
        QVERIFY(view->paintedPages() >= 1);
        QCOMPARE(view->currentPage(), preview->pages().pageCount() - 1);
        preview->close();
    }

    void aListThatIsNotAReportIsRefused()
    {
        // A QListView over a QStringListModel is no report-style list, so the preview is refused
        // with an information message and the settings window closes.
        QListView plain;
        QStringListModel model({u"一"_s, u"二"_s});
        plain.setModel(&model);
        Session s;
        s.printing.printListView(&plain);
        s.button(u"打印预览"_s)->click();
        QCOMPARE(s.prompter.transcript(), QStringList{u"提示|非报表型列表框，不能预览"_s});
        QCOMPARE(s.prompter.calls()[0].icon, MessageIcon::Information);
        QTRY_VERIFY(!s.settings());
        QVERIFY(!s.printing.preview());
    }

    void everyPrintableListPrints()
    {
        LedgerWindowFixture f;
        QVERIFY(f.data.addSale(QDate(2024, 3, 5), u"乙"_s, u"10"_s, u"25.5"_s, u"1"_s));
        Reports *reports = nullptr;
        // The install callback runs while the main window is created, so reports is set before the
        // checks below.
        QVERIFY(f.create({[&](MainWindow &w, MainWindowHooks &h) {
            f.ledgers = installLedgers(w, h);
            reports = installReports(w, h, *f.ledgers);
        }}));
        f.window->prepareMainWindow();
        QVERIFY(f.settle());
        QVERIFY(reports && reports->printing);

        auto *salesButton = f.find<QPushButton>(u"按钮_销售管理_打印"_s);
        QVERIFY(salesButton && salesButton->isEnabled());
        QCOMPARE(salesButton->text(), u"打印"_s);
        salesButton->click();
        // Each print entry points Printing at the list of its own page.
        QCOMPARE(reports->printing->printTarget().list.data(), f.sales().list());
        PrintSettingsWindow *window = reports->printing->settingsWindow();
        QVERIFY(window);
        auto *columns = window->findChild<QListWidget *>(u"显示列表框"_s);
        QCOMPARE(columns->count(), f.sales().model()->columnCount());

        QAction *entry = f.purchases().menu()->printPageAction();
        QCOMPARE(entry->text(), u"打印本页"_s);
        QVERIFY(entry->isEnabled());
        entry->trigger();
        QCOMPARE(reports->printing->printTarget().list.data(), f.purchases().list());
        QVERIFY(f.find<QPushButton>(u"按钮_进货管理_打印"_s)->isEnabled());

        // The directory lists print through the same entry point.
        for (DirectoryPage *directory : {&f.customers(), &f.suppliers()}) {
            reports->printing->printListView(directory->list());
            PrintSettingsWindow *settings = reports->printing->settingsWindow();
            QVERIFY(settings);
            QCOMPARE(settings->findChild<QListWidget *>(u"显示列表框"_s)->count(), directory->model()->columnCount());
            settings->findChild<QPushButton *>(u"打印预览"_s)->click();
            QVERIFY(reports->printing->preview());
            // The table holds 4 rows before the data and one after it, as in the 60-row preview
            // above.
            QCOMPARE(reports->printing->preview()->pages().table().rowCount(),
                     4 + directory->model()->rowCount() + 1);
            reports->printing->preview()->close();
        }
        QVERIFY(f.prompter.messageTexts().isEmpty());
    }
};

QTEST_MAIN(PrintingTest)
#include "printing_test.moc"
