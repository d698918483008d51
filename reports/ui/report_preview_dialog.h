#pragma once

#include "reports/ui/report_pages_painter.h"

#include <QAbstractScrollArea>
#include <QDialog>

#include <memory>

class Prompter;
class QLabel;
class QPrinter;

// The pages of a report stacked from top to bottom. Only the pages in view are painted, so a
// report of thousands of pages scrolls as lightly as one of a single page.
class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    ReportPageView(const ReportPagesPainter &pages, QWidget *parent = nullptr);

    // Screen pixels per millimetre of paper.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void fitWidth();
    int currentPage() const;
    void showPage(int index);
    // Pages painted by the last paint event (for tests and the busy check).
    int paintedPages() const { return m_paintedPages; }

signals:
    void currentPageChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSizeF pageSize() const;
    void updateScrollBars();

    const ReportPagesPainter &m_pages;
    double m_zoom = 2.0;
    int m_paintedPages = 0;
};

// The print preview "打印预览" of one report: the pages, and 打印, 导出PDF, zoom and page
// buttons. It owns the report table, which therefore lives exactly as long as the preview;
// closing deletes it.
//
// Thread rules: UI thread only.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT

public:
    ReportPreviewDialog(std::shared_ptr<const ReportTable> table, Prompter &prompter, QWidget *parent = nullptr);
    ~ReportPreviewDialog() override;

    const ReportPagesPainter &pages() const { return m_pages; }
    ReportPageView *pageView() const { return m_view; }

    // Writes every page into a PDF file; false (after saying so) when the file cannot be written.
    bool exportPdf(const QString &path);
    // Paints every page onto a printer that is already set up.
    bool printTo(QPrinter &printer);

private:
    void choosePrinter();
    void choosePdfFile();
    void showPageNumber(int index);

    ReportPagesPainter m_pages;
    Prompter &m_prompter;
    ReportPageView *m_view = nullptr;
    QLabel *m_pageNumber = nullptr;
};
