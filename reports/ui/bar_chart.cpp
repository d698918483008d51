#include "reports/ui/bar_chart.h"

#include "reports/core/chart_labels.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Room a bar label takes beyond its letters, as the axes give their own labels: a padding each
// side and a hair of margin round the text.
constexpr double AxisLabelPadding = 4;
constexpr double AxisLabelExtra = 2 * AxisLabelPadding + 4;
// The blank the axes leave round the text of a label of their own.
constexpr double TextMargin = 0.5;
// Space between neighbouring value labels, and between a value label and its bar.
constexpr double ValueLabelGap = 6;
constexpr double ValueLabelLift = 2;
// Raising the axis for the value labels changes its tick texts and so the plot's width, which may
// change what fits; after this many raises in one layout the axis stays where it is.
constexpr int MaxTopChanges = 4;

void removeAll(QCategoryAxis *axis)
{
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
}

// A label or tick mark of ours, over the chart's own items.
template <typename Item>
Item *newLabel(QGraphicsItem *parent)
{
    auto *label = new Item(parent);
    label->setZValue(10);
    label->setVisible(false);
    return label;
}

// The shortest form a cut label takes: its first letter and "…".
QString shortestForm(const QString &label)
{
    const int first = label.size() > 1 && label.at(0).isHighSurrogate() ? 2 : 1;
    return label.size() <= first ? label : label.left(first) + QChar(0x2026);
}

// The height of a line of `text` as a rich text item of the chart draws it in `font`, fallback
// fonts of its letters included.
double lineHeight(const QFont &font, const QString &text)
{
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setPlainText(text);
    return document.size().height();
}

} // namespace

BarChart::BarChart(const QString &objectName, QWidget *parent)
    : QChartView(parent)
{
    setObjectName(objectName);
    setRenderHint(QPainter::Antialiasing);

    auto *chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    m_series = new QBarSeries(chart);
    m_set = new QBarSet(QString(), m_series);
    m_series->append(m_set);
    // The value labels are drawn here, in the ordinary number text and only where they fit.
    m_series->setLabelsVisible(false);
    chart->addSeries(m_series);

    // The bar labels are drawn here too: the bar axis holds one blank category over all bars,
    // whose lines keep the rows of bar labels free between the axis and its caption. The value
    // axis labels its ticks.
    m_barAxis = new QCategoryAxis(chart);
    m_barAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    m_barAxis->setGridLineVisible(false);
    m_valueAxis = new QCategoryAxis(chart);
    m_valueAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(m_barAxis, Qt::AlignBottom);
    chart->addAxis(m_valueAxis, Qt::AlignLeft);
    m_series->attachAxis(m_barAxis);
    m_series->attachAxis(m_valueAxis);
    setChart(chart);
    connect(chart, &QChart::plotAreaChanged, this, &BarChart::layOutLabels);
    setBars({});
}

void BarChart::setTitle(const QString &title)
{
    chart()->setTitle(title);
}

QString BarChart::title() const
{
    return chart()->title();
}

void BarChart::setAxisCaption(const QString &caption)
{
    m_barAxis->setTitleText(caption);
}

QString BarChart::axisCaption() const
{
    return m_barAxis->titleText();
}

void BarChart::setSeriesName(const QString &name)
{
    m_set->setLabel(name);
}

QString BarChart::seriesName() const
{
    return m_set->label();
}

void BarChart::setValueLabelTemplate(const QString &text)
{
    m_labelTemplate = text;
    for (std::size_t i = 0; i < m_valueLabels.size(); ++i)
        m_valueLabels[i]->setText(chartValueLabel(m_labelTemplate, m_bars[i].value));
    forgetLayout();
    layOutLabels();
}

void BarChart::setScale(const ChartScale &scale)
{
    m_scale = scale;
    m_valueAxis->setTitleText(scale.unit);
    updateValueAxis();
    layOutLabels();
}

void BarChart::setBars(const std::vector<ChartBar> &bars)
{
    m_bars = bars;
    QList<qreal> values;
    for (const ChartBar &bar : bars)
        values.append(bar.value);
    m_set->remove(0, m_set->count());
    m_set->append(values);

    for (QGraphicsSimpleTextItem *label : m_valueLabels)
        delete label;
    for (QGraphicsTextItem *label : m_barLabels)
        delete label;
    for (QGraphicsLineItem *tick : m_ticks)
        delete tick;
    m_valueLabels.clear();
    m_barLabels.clear();
    m_ticks.clear();
    const QColor barLabelColour = m_barAxis->labelsBrush().color();
    for (const ChartBar &bar : bars) {
        auto *value = newLabel<QGraphicsSimpleTextItem>(chart());
        value->setText(chartValueLabel(m_labelTemplate, bar.value));
        m_valueLabels.push_back(value);
        auto *label = newLabel<QGraphicsTextItem>(chart());
        label->document()->setDocumentMargin(TextMargin);
        label->setFont(m_barAxis->labelsFont());
        label->setDefaultTextColor(barLabelColour);
        m_barLabels.push_back(label);
        auto *tick = newLabel<QGraphicsLineItem>(chart());
        tick->setPen(m_barAxis->linePen());
        m_ticks.push_back(tick);
    }

    // A blank line of the axis is as high as the highest line of bar labels. A label whose letters
    // the labels' font leaves to a Chinese font has a higher line: so has a Chinese letter in the
    // axis's text, drawn transparent (the axis trims blank letters of other fonts to its own line).
    double labelLine = 0;
    for (const ChartBar &bar : bars)
        labelLine = std::max(labelLine, lineHeight(m_barAxis->labelsFont(), bar.label));
    m_blankLine = labelLine > lineHeight(m_barAxis->labelsFont(), QStringLiteral("\u00a0"))
                      ? QStringLiteral("<span style=\"color:transparent\">\u4e2d</span>")
                      : QStringLiteral("&nbsp;");
    m_barLabelRows = 0;
    updateBarAxis(1, 0);
    m_labelsTop = 0;
    forgetLayout();
    updateValueAxis();
    layOutLabels();
}

void BarChart::updateBarAxis(int rows, int firstLabelled)
{
    if (rows == m_barLabelRows && firstLabelled == m_firstLabelled)
        return;
    m_barLabelRows = rows;
    m_firstLabelled = firstLabelled;
    removeAll(m_barAxis);
    // An axis without a single interval is never laid out, and would leave its caption in the
    // chart's corner: a chart without bars keeps its blank interval too.
    m_barAxis->setStartValue(-0.5);
    QStringList lines;
    for (int row = 0; row < rows; ++row)
        lines.append(m_blankLine);
    m_barAxis->append(lines.join(QStringLiteral("<br>")), firstLabelled);
    m_barAxis->setRange(-0.5, double(std::max<std::size_t>(1, m_bars.size())) - 0.5);
}

void BarChart::forgetLayout()
{
    m_turns.clear();
    m_topChanges = 0;
}

void BarChart::updateValueAxis()
{
    double largest = 0;
    for (const ChartBar &bar : m_bars)
        largest = std::max(largest, bar.value);
    const ChartValueAxis axis = chartValueAxis(m_scale.step, largest, m_valueIntervals, m_labelsTop);
    removeAll(m_valueAxis);
    // The first label marks 0 itself: its interval ends there.
    m_valueAxis->setStartValue(-axis.interval);
    for (const double tick : axis.ticks)
        m_valueAxis->append(chartTickText(tick), tick);
    m_valueAxis->setRange(0, axis.top);
}

void BarChart::layOutLabels()
{
    const QRectF plot = chart()->plotArea();
    if (plot.height() > 0) {
        // The value axis gives each of its labels (and the point below 0) an equal share of its
        // height: as many intervals as leave every label its height.
        const double labelHeight = QFontMetricsF(m_valueAxis->labelsFont()).height() + AxisLabelExtra;
        const int intervals = std::clamp(int(plot.height() / labelHeight) - 2, 1, 10);
        if (intervals != m_valueIntervals) {
            m_valueIntervals = intervals;
            updateValueAxis();
        }
    }
    if (m_bars.empty() || plot.width() <= 0 || plot.height() <= 0)
        return;
    const double slot = plot.width() / double(m_bars.size());
    std::vector<double> values;
    for (const ChartBar &bar : m_bars)
        values.push_back(bar.value);
    layOutValueLabels(slot);
    layOutBarLabels(slot, tallestBar(values));
}

void BarChart::layOutBarLabels(double slot, int anchor)
{
    const QRectF plot = chart()->plotArea();
    const QFontMetricsF font(m_barAxis->labelsFont());
    std::vector<double> widths;
    std::vector<double> shortest;
    for (const ChartBar &bar : m_bars) {
        widths.push_back(font.horizontalAdvance(bar.label) + AxisLabelExtra);
        shortest.push_back(font.horizontalAdvance(shortestForm(bar.label)) + AxisLabelExtra);
    }
    const BarLabelPlan plan = planBarLabels(widths, shortest, slot, anchor);
    const int count = int(m_bars.size());
    int firstLabelled = 0;
    while (firstLabelled < count - 1 && !plan.isDrawn(firstLabelled))
        ++firstLabelled;
    updateBarAxis(plan.rows, firstLabelled);
    // Tick marks as the axis draws its own: from its line, half a pixel under the plot, to the
    // labels' padding.
    const double tickTop = plot.bottom() + 0.5;
    const double tickBottom = plot.bottom() + AxisLabelPadding;

    for (int i = 0; i < count; ++i) {
        QGraphicsTextItem *label = m_barLabels[std::size_t(i)];
        QGraphicsLineItem *tick = m_ticks[std::size_t(i)];
        const bool shown = plan.isDrawn(i);
        label->setVisible(shown);
        // The axis draws the first tick mark itself.
        tick->setVisible(shown && i != firstLabelled);
        if (!shown)
            continue;
        const double centre = plot.left() + (i + 0.5) * slot;
        tick->setLine(centre, tickTop, centre, tickBottom);
        const LabelRoom room = plan.room(i, count, slot);
        const QString &whole = m_bars[std::size_t(i)].label;
        label->setPlainText(widths[std::size_t(i)] <= room.width()
                                ? whole
                                : font.elidedText(whole, Qt::ElideRight, std::max(0.0, room.width() - AxisLabelExtra)));
        // The box holds the text and its margin; it stands on whole pixels, as the axes place
        // their own labels, so that the texts look alike.
        const QRectF box = label->boundingRect();
        const double width = box.width() - 2 * TextMargin;
        const double left = plot.left() + labelLeft(room, i, slot, width + AxisLabelExtra) + AxisLabelExtra / 2;
        const double lineHeight = box.height() - 2 * TextMargin;
        label->setPos(std::round(left - TextMargin),
                      std::round(plot.bottom() + AxisLabelPadding + plan.row(i) * lineHeight));
    }
}

void BarChart::layOutValueLabels(double slot)
{
    const QRectF plot = chart()->plotArea();
    std::vector<ValueLabelSize> sizes;
    std::vector<double> values;
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        const QRectF box = m_valueLabels[i]->boundingRect();
        sizes.push_back({box.width() + ValueLabelGap, box.height() + ValueLabelGap, box.width() + ValueLabelLift,
                         box.height() + ValueLabelLift});
        values.push_back(m_bars[i].value);
    }
    m_turns = valueLabelTurns(sizes, values, slot, plot.height(), m_turns);
    const double labelsTop = labelsAxisTop(sizes, values, m_turns, plot.height());
    if (labelsTop != m_labelsTop && m_topChanges < MaxTopChanges) {
        ++m_topChanges;
        m_labelsTop = labelsTop;
        updateValueAxis();
    }

    const int count = int(m_bars.size());
    const LabelRoom wholePlot{0, plot.width()};
    for (int i = 0; i < count; ++i) {
        QGraphicsSimpleTextItem *label = m_valueLabels[std::size_t(i)];
        const LabelTurn turn = m_turns[std::size_t(i)];
        label->setVisible(turn != LabelTurn::Hidden);
        if (turn == LabelTurn::Hidden)
            continue;
        const QRectF box = label->boundingRect();
        const double barTop = chart()->mapToPosition(QPointF(i, m_bars[std::size_t(i)].value), m_series).y();
        if (turn == LabelTurn::Level) {
            label->setRotation(0);
            // Over its bar, inside the plot's width, never above the plot by more than its height.
            const double x = plot.left() + labelLeft(wholePlot, i, slot, box.width() + ValueLabelGap) + ValueLabelGap / 2;
            const double y = std::max(barTop - ValueLabelLift - box.height(), plot.top() - box.height());
            label->setPos(x, std::min(y, plot.bottom() - box.height()));
        } else {
            // Turned a quarter to the left, the text runs upwards from its position: it takes
            // its line height across and its width upwards.
            label->setRotation(-90);
            const LabelRoom slotRoom = labelRoom(i, count, slot, 1);
            const double x = plot.left() + labelLeft(slotRoom, i, slot, box.height() + ValueLabelGap) + ValueLabelGap / 2;
            const double bottom = std::min(barTop, plot.bottom()) - ValueLabelLift;
            label->setPos(x, std::max(bottom, plot.top() + box.width()));
        }
    }
}

QStringList BarChart::shownValueLabels() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem *label : m_valueLabels) {
        if (label->isVisible())
            texts.append(label->text());
    }
    return texts;
}

QStringList BarChart::shownBarLabels() const
{
    QStringList texts;
    for (const QGraphicsTextItem *label : m_barLabels) {
        if (label->isVisible())
            texts.append(label->toPlainText());
    }
    return texts;
}

QStringList BarChart::valueAxisLabels() const
{
    return const_cast<QCategoryAxis *>(m_valueAxis)->categoriesLabels();
}

QString BarChart::toolTipAt(const QPoint &viewportPoint) const
{
    if (m_bars.empty())
        return {};
    const QPointF at = chart()->mapFromScene(mapToScene(viewportPoint));
    const QRectF plot = chart()->plotArea();
    const double labelsBottom = plot.bottom() + AxisLabelPadding
                                + m_barLabelRows * m_barLabels.front()->boundingRect().height();
    // Over the plot, its value labels just above it, and the bar labels under it.
    const double labelsTop = plot.top() - QFontMetricsF(m_valueLabels.front()->font()).height();
    if (plot.width() <= 0 || at.x() < plot.left() || at.x() >= plot.right() || at.y() < labelsTop
        || at.y() > labelsBottom)
        return {};
    const std::size_t bar = std::min(m_bars.size() - 1, std::size_t((at.x() - plot.left()) / plot.width() * double(m_bars.size())));
    return m_bars[bar].label + QStringLiteral("：") + m_valueLabels[bar]->text() + m_scale.unit;
}

bool BarChart::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QChartView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString text = toolTipAt(help->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, viewport());
    return true;
}

void BarChart::resizeEvent(QResizeEvent *event)
{
    forgetLayout();
    QChartView::resizeEvent(event);
}
