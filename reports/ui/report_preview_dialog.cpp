#include "reports/ui/report_preview_dialog.h"

#include "common/ui/prompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int PageGap = 16; // screen pixels around each page
constexpr double SmallestZoom = 0.5;
constexpr double LargestZoom = 12.0;

} // namespace

ReportPageView::ReportPageView(const ReportPagesPainter &pages, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_pages(pages)
{
    setObjectName(QStringLiteral("打印预览页面"));
    verticalScrollBar()->setSingleStep(40);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit currentPageChanged(currentPage()); });
}

QSizeF ReportPageView::pageSize() const
{
    return m_pages.paperSizeMillimetres() * m_zoom;
}

void ReportPageView::setZoom(double zoom)
{
    const double old = m_zoom;
    m_zoom = std::clamp(zoom, SmallestZoom, LargestZoom);
    // Keep the same spot of the document in view.
    const double ratio = m_zoom / old;
    const int value = int(std::lround(verticalScrollBar()->value() * ratio));
    updateScrollBars();
    verticalScrollBar()->setValue(value);
    viewport()->update();
}

void ReportPageView::fitWidth()
{
    const double width = m_pages.paperSizeMillimetres().width();
    // Leave room for the vertical scroll bar, which a fitted page nearly always needs.
    const int bar = verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (width > 0)
        setZoom((viewport()->width() - bar - 2 * PageGap) / width);
}

int ReportPageView::currentPage() const
{
    const double step = pageSize().height() + PageGap;
    const int index = int((verticalScrollBar()->value() + viewport()->height() / 3) / std::max(step, 1.0));
    return std::clamp(index, 0, std::max(0, m_pages.pageCount() - 1));
}

void ReportPageView::showPage(int index)
{
    index = std::clamp(index, 0, std::max(0, m_pages.pageCount() - 1));
    verticalScrollBar()->setValue(int(std::lround(index * (pageSize().height() + PageGap))));
}

void ReportPageView::updateScrollBars()
{
    const QSizeF page = pageSize();
    const double total = m_pages.pageCount() * (page.height() + PageGap) + PageGap;
    // Scroll bars hold ints: past two thousand million pixels the view stops growing.
    const int height = int(std::min(total, 2.0e9));
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    const int width = int(page.width()) + 2 * PageGap;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), QColor(128, 128, 128));
    const QSizeF page = pageSize();
    const double step = page.height() + PageGap;
    const double scrollY = verticalScrollBar()->value();
    const double x = std::max(double(PageGap), (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    const QRect area = event->rect();
    const int first = std::max(0, int((scrollY + area.top() - PageGap) / step));
    m_paintedPages = 0;
    for (int index = first; index < m_pages.pageCount(); ++index) {
        const double y = PageGap + index * step - scrollY;
        if (y > area.bottom())
            break;
        const QRectF paper(x, y, page.width(), page.height());
        painter.fillRect(paper.translated(3, 3), QColor(80, 80, 80));
        painter.fillRect(paper, Qt::white);
        m_pages.paintPage(painter, index, paper);
        ++m_paintedPages;
    }
}

ReportPreviewDialog::ReportPreviewDialog(std::shared_ptr<const ReportTable> table, Prompter &prompter, QWidget *parent)
    : QDialog(parent)
    , m_pages(std::move(table))
    , m_prompter(prompter)
{
    setWindowTitle(QStringLiteral("打印预览"));
    setObjectName(QStringLiteral("打印预览"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window);
    resize(960, 720);

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("打印预览工具条"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto addAction = [&](const QString &text, const QString &name, auto slot) {
        QAction *action = toolbar->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_view = new ReportPageView(m_pages, this);
    addAction(QStringLiteral("打印"), QStringLiteral("按钮_打印预览_打印"), [this] { choosePrinter(); });
    addAction(QStringLiteral("导出PDF"), QStringLiteral("按钮_打印预览_导出PDF"), [this] { choosePdfFile(); });
    toolbar->addSeparator();
    addAction(QStringLiteral("放大"), QStringLiteral("按钮_打印预览_放大"), [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    addAction(QStringLiteral("缩小"), QStringLiteral("按钮_打印预览_缩小"), [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    addAction(QStringLiteral("适合宽度"), QStringLiteral("按钮_打印预览_适合宽度"), [this] { m_view->fitWidth(); });
    toolbar->addSeparator();
    addAction(QStringLiteral("首页"), QStringLiteral("按钮_打印预览_首页"), [this] { m_view->showPage(0); });
    addAction(QStringLiteral("上一页"), QStringLiteral("按钮_打印预览_上一页"), [this] { m_view->showPage(m_view->currentPage() - 1); });
    addAction(QStringLiteral("下一页"), QStringLiteral("按钮_打印预览_下一页"), [this] { m_view->showPage(m_view->currentPage() + 1); });
    addAction(QStringLiteral("末页"), QStringLiteral("按钮_打印预览_末页"), [this] { m_view->showPage(m_pages.pageCount() - 1); });
    m_pageNumber = new QLabel(toolbar);
    m_pageNumber->setObjectName(QStringLiteral("标签_打印预览_页号"));
    m_pageNumber->setContentsMargins(12, 0, 12, 0);
    toolbar->addWidget(m_pageNumber);
    toolbar->addSeparator();
    addAction(QStringLiteral("关闭"), QStringLiteral("按钮_打印预览_关闭"), [this] { close(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_view, 1);

    connect(m_view, &ReportPageView::currentPageChanged, this, &ReportPreviewDialog::showPageNumber);
    showPageNumber(0);
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

void ReportPreviewDialog::showPageNumber(int index)
{
    m_pageNumber->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(index + 1).arg(m_pages.pageCount()));
}

bool ReportPreviewDialog::printTo(QPrinter &printer)
{
    printer.setFullPage(true);
    QProgressDialog progress(QStringLiteral("正在打印..."), QStringLiteral("取消"), 0, m_pages.pageCount(), this);
    progress.setWindowTitle(QStringLiteral("打印"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const bool done = m_pages.paintAll(printer, [&](int page) {
        progress.setValue(page);
        return !progress.wasCanceled();
    });
    progress.setValue(m_pages.pageCount());
    return done;
}

bool ReportPreviewDialog::exportPdf(const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCreator(QApplication::applicationName());
    if (!printTo(printer)) {
        m_prompter.message(QStringLiteral("错误"), QStringLiteral("PDF文件保存失败：") + QDir::toNativeSeparators(path),
                           MessageIcon::Critical);
        return false;
    }
    return true;
}

void ReportPreviewDialog::choosePdfFile()
{
    std::optional<QString> path = m_prompter.saveFileName(QStringLiteral("导出PDF"), QDir::homePath(),
                                                          QStringLiteral("PDF 文件 (*.pdf)"));
    if (!path)
        return;
    if (!path->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path->append(QStringLiteral(".pdf"));
    exportPdf(*path);
}

void ReportPreviewDialog::choosePrinter()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_pages.pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printTo(printer))
        m_prompter.message(QStringLiteral("错误"), QStringLiteral("打印没有完成。"), MessageIcon::Critical);
}
