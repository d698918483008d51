/*
 * Collects the texts a BarChart's scene draws right now and checks whether a user can read them.
 * drawnTexts walks the scene's visible items and takes each plain text, or only the showing
 * fragments of a rich text, together with its box in scene coordinates. chartLabelFaults uses that
 * list twice: first per bar, looking for the bar's figure above its top within its slot and for
 * its label below the plot across its slot, then per text, looking for texts that leave the view
 * or overlap another. unreadableCharts runs those checks over every visible chart in a window.
 */
#include "tests/reports/ui/chart_faults.h"

#include "common/text/number_text.h"
#include "reports/ui/bar_chart.h"

#include <QAbstractSeries>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// The letters of a rich text that show: those of a transparent colour only keep room.
QString visibleText(const QTextDocument &document)
{
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            // A fragment of alpha 0 still takes its room in the layout but shows nothing, so it
            // adds no letters; a value label padded with invisible text then compares equal to its
            // bare figure.
            if (fragment.fragment().charFormat().foreground().color().alpha() != 0)
                text += fragment.fragment().text();
        }
        // The newline goes only between blocks, so a one-block document gives its text with no
        // trailing newline.
        if (block.next().isValid())
            text += u'\n';
    }
    return text;
}

} // namespace

std::vector<DrawnText> drawnTexts(const BarChart &chart)
{
    std::vector<DrawnText> texts;
    // items() lists every item of the scene, so axis texts, title and captions come back too;
    // hidden items are skipped so that labels the chart has thinned out do not count as drawn.
    for (QGraphicsItem *item : chart.scene()->items()) {
        if (!item->isVisible())
            continue;
        QString text;
        if (const auto *rich = dynamic_cast<QGraphicsTextItem *>(item))
            text = visibleText(*rich->document());
        else if (const auto *plain = dynamic_cast<QGraphicsSimpleTextItem *>(item))
            text = plain->text();
        // Texts of only blanks are dropped, as the header promises.
        if (!text.trimmed().isEmpty())
            texts.push_back({text, item->sceneBoundingRect()});
    }
    return texts;
}

namespace {

// Whether `drawn` shows `whole`: all of it, or its beginning (at least a letter) and "…".
bool shows(const QString &drawn, const QString &whole)
{
    if (drawn == whole)
        return true;
    // The length of at least 2 asks for one real letter before the ellipsis: "温…" shows the long
    // company name, a lone "…" shows nothing.
    return drawn.size() >= 2 && drawn.endsWith(u'…') && whole.startsWith(drawn.chopped(1));
}

} // namespace

QStringList chartLabelFaults(const BarChart &chart, bool allowThinning)
{
    QStringList faults;
    const std::vector<DrawnText> texts = drawnTexts(chart);
    QChart *qchart = chart.chart();
    const QRectF plot = qchart->mapToScene(qchart->plotArea()).boundingRect();
    const QRectF view = QRectF(chart.mapToScene(chart.viewport()->rect()).boundingRect());
    const std::vector<ChartBar> &bars = chart.bars();
    // Each bar owns an equal slot of the plot width: a plot 600 wide with 12 bars gives slots of
    // 50, and bar 3 spans left+150 to left+200. With no bars the slot is 0 and the per-bar loop
    // does not run.
    const double slot = bars.empty() ? 0 : plot.width() / double(bars.size());
    QAbstractSeries *series = qchart->series().isEmpty() ? nullptr : qchart->series().first();

    for (std::size_t i = 0; i < bars.size(); ++i) {
        const QString value = textFromNumber(bars[i].value);
        const double left = plot.left() + double(i) * slot;
        // The bar's top is its value mapped through the chart's axes with the bar index as x, then
        // into scene coordinates, so it follows any axis range the chart chose.
        const double barTop =
            qchart->mapToScene(qchart->mapToPosition(QPointF(double(i), bars[i].value), series)).y();
        bool valueShown = false;
        bool labelShown = false;
        for (const DrawnText &drawn : texts) {
            const double centre = drawn.box.center().x();
            // The figure must be exactly textFromNumber of the value, centred inside the slot and
            // ending no more than one pixel below the bar's top, which lets rounding of the layout
            // pass.
            if (drawn.text == value && centre >= left && centre <= left + slot && drawn.box.bottom() <= barTop + 1)
                valueShown = true;
            // The bar label may be wider than its slot, so it only has to overlap the slot
            // horizontally, but it must lie wholly under the plot.
            if (shows(drawn.text, bars[i].label) && drawn.box.top() >= plot.bottom() && drawn.box.right() > left
                && drawn.box.left() < left + slot)
                labelShown = true;
        }
        // With allowThinning a bar without labels is no fault; the view and overlap checks below
        // still run for every drawn text.
        if (!allowThinning && !valueShown)
            faults.append(u"bar %1 has no value label %2"_s.arg(i).arg(value));
        if (!allowThinning && !labelShown)
            faults.append(u"bar %1 has no bar label %2"_s.arg(i).arg(bars[i].label));
    }

    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The box is shrunk by one pixel on each side so that a text touching the view's edge by
        // rounding still counts as inside.
        if (!view.contains(texts[i].box.adjusted(1, 1, -1, -1)))
            faults.append(u"%1 leaves the view"_s.arg(texts[i].text));
        // Starting j after i checks each pair of texts once.
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            // Boxes may meet in the blank margin and line spacing round the letters.
            const QRectF overlap = texts[i].box.adjusted(2, 2, -2, -2) & texts[j].box.adjusted(2, 2, -2, -2);
            // Both boxes were shrunk by 2, so boxes sharing up to 4 pixels pass: A ending at 100
            // and B starting at 97 become 98 and 99 and do not meet.
            if (!overlap.isEmpty())
                faults.append(texts[i].text + u" overprints "_s + texts[j].text);
        }
    }
    return faults;
}

QStringList unreadableCharts(const QWidget *window)
{
    QStringList faults;
    // findChildren searches the whole widget tree below the window; hidden charts are skipped and
    // each fault is prefixed with its chart's object name.
    for (const BarChart *chart : window->findChildren<BarChart *>()) {
        if (!chart->isVisible())
            continue;
        for (const QString &fault : chartLabelFaults(*chart))
            faults.append(chart->objectName() + u": "_s + fault);
    }
    return faults;
}
