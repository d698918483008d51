#include "tools/screenshot/app/screenshot_printing.h"

#include "reports/ui/print_settings_window.h"
#include "reports/ui/report_preview_dialog.h"
#include "shell/ui/main_window.h"
#include "tools/screenshot/app/screenshot_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cstdio>

namespace {

template <typename T>
T *topLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

} // namespace

int shootPrinting(MainWindow &main, const QDir &out)
{
    showPage(main, 1);
    auto *print = main.findChild<QPushButton *>(QStringLiteral("按钮_销售管理_打印"));
    if (!print) {
        std::fprintf(stderr, "screenshot: no print button on the sales page\n");
        return 1;
    }
    print->click();
    settle(300);
    auto *settings = topLevel<PrintSettingsWindow>();
    if (!settings) {
        std::fprintf(stderr, "screenshot: the print settings window did not open\n");
        return 1;
    }
    int failures = 0;
    failures += savePicture(settings, out, QStringLiteral("打印-1-设置窗口")) ? 0 : 1;

    const QStringList printed{QStringLiteral("时间日期"), QStringLiteral("厂商地址"), QStringLiteral("配送物品"),
                              QStringLiteral("单价"), QStringLiteral("物品总数"), QStringLiteral("物品总额")};
    auto *columns = settings->findChild<QListWidget *>(QStringLiteral("显示列表框"));
    for (int i = 0; i < columns->count(); ++i)
        columns->item(i)->setCheckState(printed.contains(columns->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    settings->findChild<QLineEdit *>(QStringLiteral("标题"))->setText(QStringLiteral("销售清单"));
    settings->findChild<QCheckBox *>(QStringLiteral("序号"))->setChecked(true);
    settings->findChild<QCheckBox *>(QStringLiteral("保存配置"))->setChecked(false);
    settings->addCustomColumn(QStringLiteral("核算金额"), QStringLiteral("[单价]*[物品总数]"));
    settings->findChild<QRadioButton *>(QStringLiteral("打统计"))->click();
    auto *statistics = settings->findChild<QListWidget *>(QStringLiteral("统计列表框"));
    for (int i = 0; i < statistics->count(); ++i) {
        const QString title = statistics->item(i)->text();
        if (title == QStringLiteral("物品总数") || title == QStringLiteral("物品总额") || title == QStringLiteral("核算金额"))
            statistics->item(i)->setCheckState(Qt::Checked);
    }
    settle(100);
    failures += savePicture(settings, out, QStringLiteral("打印-2-设置窗口已选")) ? 0 : 1;

    settings->findChild<QPushButton *>(QStringLiteral("打印预览"))->click();
    settle(500);
    auto *preview = topLevel<ReportPreviewDialog>();
    if (!preview) {
        std::fprintf(stderr, "screenshot: the print preview did not open\n");
        return failures + 1;
    }
    failures += savePicture(preview, out, QStringLiteral("打印-3-打印预览")) ? 0 : 1;
    const int last = preview->pages().pageCount() - 1;
    for (const int page : {0, last}) {
        const QString path = out.filePath(QStringLiteral("打印-4-第%1页.png").arg(page + 1));
        failures += reportWritten(preview->pages().pageImage(page, 100).save(path, "PNG"), path) ? 0 : 1;
    }
    const QString pdf = out.filePath(QStringLiteral("打印-5-销售清单.pdf"));
    failures += reportWritten(preview->exportPdf(pdf), pdf) ? 0 : 1;
    preview->close();
    return failures;
}
