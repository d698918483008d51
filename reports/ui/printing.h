#pragma once

#include "reports/core/report_options.h"
#include "reports/ui/print_settings_window.h"
#include "reports/ui/report_preview_dialog.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Prompter;
class QAbstractItemView;
class QSettings;
class QWidget;

// The list being printed and the window it belongs to.
struct PrintTarget {
    QPointer<QWidget> window;
    QPointer<QAbstractItemView> list;
};

// Printing of the ledger's lists: every print entry (the 打印本页 menu entries and the print
// buttons) calls printListView with its list; the settings window opens for it, and its
// 打印预览 builds the report table and opens the preview.
//
// Thread rules: UI thread only.
class Printing : public QObject {
    Q_OBJECT

public:
    Printing(Prompter &prompter, QObject *parent = nullptr);

    // The print entry of a list: opens the print settings for it. A second entry while the
    // window is open for the same list brings that window forward; for another list the open
    // window closes and a new one opens.
    void printListView(QAbstractItemView *list) { printListView(nullptr, list); }
    void printListView(QWidget *window, QAbstractItemView *list) { openPrintSettings(window, list); }
    void openPrintSettings(QWidget *window, QAbstractItemView *list);

    // Builds the report of the print target with `options` and opens its preview. A list that
    // is not a report-style list of the ledger is refused with a message.
    void previewListReport(const ReportOptions &options);

    const PrintTarget &printTarget() const { return m_target; }
    PrintSettingsWindow *settingsWindow() const { return m_settingsWindow; }
    ReportPreviewDialog *preview() const { return m_preview; }

    // Where the print settings are kept: the user's settings of the program by default.
    std::function<std::unique_ptr<QSettings>()> settingsStore;

private:
    Prompter &m_prompter;
    PrintTarget m_target;
    QPointer<PrintSettingsWindow> m_settingsWindow;
    QPointer<ReportPreviewDialog> m_preview;
};
