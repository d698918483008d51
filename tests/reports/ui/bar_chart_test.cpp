#include "reports/ui/bar_chart.h"
#include "tests/reports/ui/chart_faults.h"

#include <QChart>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool draws(const BarChart &chart, const QString &text)
{
    for (const DrawnText &drawn : drawnTexts(chart)) {
        if (drawn.text == text)
            return true;
    }
    return false;
}

// The bars K1 .. Kn with the given values.
std::vector<ChartBar> bars(const std::vector<double> &values)
{
    std::vector<ChartBar> out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out.push_back({u"K%1"_s.arg(i + 1), values[i]});
    return out;
}

// Lets the chart lay itself out.
void settle(BarChart &chart)
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        chart.viewport()->grab();
    }
}

// A chart of `size` with the captions of a ranking chart, shown and laid out with `bars`.
std::unique_ptr<BarChart> drawnChart(QSize size, const ChartScale &scale, const std::vector<ChartBar> &bars)
{
    auto chart = std::make_unique<BarChart>(u"图表"_s);
    chart->resize(size);
    chart->setTitle(u"鞋底金额排行榜"_s);
    chart->setAxisCaption(u"货号"_s);
    chart->setSeriesName(u"销售金额"_s);
    chart->show();
    chart->setScale(scale);
    chart->setBars(bars);
    settle(*chart);
    return chart;
}

const QString LongName = u"温州市鹿城区双屿街道鞋都工业园区华辰鞋业制造有限公司"_s;

std::vector<ChartBar> months(const std::vector<double> &values)
{
    const QStringList names{u"一月"_s, u"二月"_s, u"三月"_s, u"四月"_s, u"五月"_s, u"六月"_s,
                            u"七月"_s, u"八月"_s, u"九月"_s, u"十月"_s, u"十一月"_s, u"十二月"_s};
    std::vector<ChartBar> out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out.push_back({names.at(qsizetype(i)), values[i]});
    return out;
}

// A year of ordinary months but for 六月 of 1049382706653294 yuan, in 万元.
std::vector<ChartBar> hugeJune()
{
    return months({6.50065, 2.56235, 6.47274, 4.58671, 4.15246, 104938270665.3294, 6.64392, 3.02966, 4.99665,
                   8.89412, 3.17133, 3.48329});
}

// The customer ranking of 大额帐号 in 万元: the long name with a 15-digit amount first.
std::vector<ChartBar> customersLongFirst()
{
    return {{LongName, 104938270664.1058},       {u"鹿城永盛鞋材商行"_s, 11.6659},
            {u"鹿城红蜻蜓鞋厂42"_s, 11.6151},     {u"台州红蜻蜓鞋厂"_s, 11.4893},
            {u"温州恒丰鞋厂"_s, 11.3268},         {u"瑞安新时代鞋材商行"_s, 10.6131},
            {u"温州鑫源制鞋有限公司"_s, 10.3561}, {u"泉州永盛制鞋有限公司"_s, 10.2974},
            {u"福清嘉禾鞋材商行"_s, 10.1446},     {u"莆田华辰鞋厂"_s, 9.8144}};
}

struct ChartCase {
    const char *name;
    ChartScale scale;
    std::vector<ChartBar> bars;
};

std::vector<ChartCase> readableCases()
{
    std::vector<ChartCase> cases{
        {"ordinary months", {u"万元"_s, 10}, months({6.5, 2.6, 6.4, 4.5, 4.1, 9.9, 6.6, 3.0, 4.9, 8.8, 3.1, 3.4})},
        {"a huge month", {u"万元"_s, 10}, hugeJune()},
        {"customers, a long name first", {u"万元"_s, 10}, customersLongFirst()},
        {"ordinary item numbers", {u"千双"_s, 10}, bars({6.365, 6.12, 5.44, 5.31, 5.12, 4.93, 4.75, 4.61, 4.5, 4.39})},
    };
    std::vector<double> huge;
    for (int i = 0; i < 12; ++i)
        huge.push_back(104938270665.3294 - i * 1111111.1);
    cases.push_back({"a year of huge months", {u"万元"_s, 10}, months(huge)});
    std::vector<ChartBar> longNames;
    for (int i = 0; i < 10; ++i)
        longNames.push_back({LongName + QString::number(i + 1) + u"厂"_s, 12345678901234.5 - i * 1000});
    cases.push_back({"long names and 15-digit figures everywhere", {u"万元"_s, 10}, longNames});
    std::vector<double> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back(123456789012.345 - i * 1000000);
    cases.push_back({"twenty soles of 15-digit quantities", {u"万双"_s, 1000}, bars(twenty)});
    return cases;
}

// The chart sizes of the ranking page and of the statistics page in the main window at
// 1366x768 and 1600x900, of a larger window and of a smaller one.
const std::vector<QSize> ChartSizes{QSize(860, 572), QSize(1080, 565), QSize(1320, 700), QSize(700, 480)};

} // namespace

class BarChartTest : public QObject {
    Q_OBJECT

private slots:
    void numbersShowInTheirOrdinaryText()
    {
        BarChart chart(u"图表"_s);
        chart.resize(900, 500);
        chart.show();
        chart.setScale({u"万元"_s, 10000});
        chart.setBars(bars({12345678.9012, 1234.5678}));
        settle(chart);
        QCOMPARE(chart.shownValueLabels(), (QStringList{u"12345678.9012"_s, u"1234.5678"_s}));
        QVERIFY(draws(chart, u"12345678.9012"_s));
        QVERIFY(draws(chart, u"1234.5678"_s));
        QVERIFY(draws(chart, u"K1"_s));
        QVERIFY(draws(chart, u"K2"_s));
        // Axis: round ticks above the tallest bar, no exponent anywhere.
        QCOMPARE(chart.valueAxisLabels().last(), u"14000000"_s);
        QVERIFY(draws(chart, u"14000000"_s));
        for (const DrawnText &drawn : drawnTexts(chart))
            QVERIFY2(!drawn.text.contains(u"e+"_s), qPrintable(drawn.text));
    }

    void aChartWithoutBarsDrawsNoLabels()
    {
        BarChart chart(u"图表"_s);
        chart.resize(900, 500);
        chart.setTitle(u"鞋底数量排行榜"_s);
        chart.setAxisCaption(u"货号"_s);
        chart.show();
        chart.setScale({u"千双"_s, 10});
        settle(chart);
        QVERIFY(chart.shownBarLabels().isEmpty());
        for (const DrawnText &drawn : drawnTexts(chart)) {
            if (drawn.text == u"货号"_s)
                QVERIFY(drawn.box.top() > chart.chart()->mapToScene(chart.chart()->plotArea()).boundingRect().bottom());
        }
        chart.setBars(bars({7.5, 6.5, 0.0025}));
        settle(chart);
        QVERIFY(draws(chart, u"K1"_s));
        QVERIFY(draws(chart, u"7.5"_s));

        chart.setBars({});
        settle(chart);
        QVERIFY(chart.shownValueLabels().isEmpty());
        QVERIFY(chart.shownBarLabels().isEmpty());
        for (const QString &gone : {u"K1"_s, u"K2"_s, u"K3"_s, u"7.5"_s, u"6.5"_s, u"0.0025"_s})
            QVERIFY2(!draws(chart, gone), qPrintable(gone));
        QVERIFY(draws(chart, u"鞋底数量排行榜"_s));
        // The caption stays under the plot, where it stood over the bars.
        QVERIFY(draws(chart, u"货号"_s));
        for (const DrawnText &drawn : drawnTexts(chart)) {
            if (drawn.text == u"货号"_s)
                QVERIFY(drawn.box.top() > chart.chart()->mapToScene(chart.chart()->plotArea()).boundingRect().bottom());
        }
    }

    void hundredsOfBarsKeepTheLabelsThatFit()
    {
        for (const QSize size : {QSize(1000, 400), QSize(600, 300)}) {
            BarChart chart(u"图表"_s);
            chart.resize(size);
            chart.show();
            chart.setScale({u"千双"_s, 10});
            std::vector<double> values;
            for (int i = 0; i < 200; ++i)
                values.push_back(9.999 - i * 0.04);
            chart.setBars(bars(values));
            settle(chart);

            const QStringList valueLabels = chart.shownValueLabels();
            QVERIFY(valueLabels.size() > 3);
            QVERIFY(valueLabels.size() < 200);
            QCOMPARE(valueLabels.first(), u"9.999"_s);
            QVERIFY(chart.shownBarLabels().size() > 3);
            QVERIFY(chart.shownBarLabels().size() < 200);

            // What is drawn is whole and apart: no elided text, no two texts overprinting.
            int barLabels = 0;
            for (const DrawnText &drawn : drawnTexts(chart)) {
                QVERIFY2(!drawn.text.contains(u"..."_s) && !drawn.text.contains(u"…"_s), qPrintable(drawn.text));
                barLabels += drawn.text.startsWith(u'K');
            }
            const QStringList faults = chartLabelFaults(chart, true);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
            QVERIFY(barLabels > 3);
        }
    }

    // However few or many bars, however long their labels and figures: every bar keeps its
    // figure over it and its label under it, and no text overprints another.
    void everyBarKeepsItsLabelsReadable()
    {
        for (const ChartCase &c : readableCases()) {
            for (const QSize size : ChartSizes) {
                const std::unique_ptr<BarChart> shown = drawnChart(size, c.scale, c.bars);
                const BarChart &chart = *shown;
                const QString at = u"%1 at %2x%3: "_s.arg(QString::fromUtf8(c.name)).arg(size.width()).arg(size.height());
                const QStringList faults = chartLabelFaults(chart);
                QVERIFY2(faults.isEmpty(), qPrintable(at + faults.join(u"; "_s)));
                QCOMPARE(chart.shownValueLabels().size(), qsizetype(c.bars.size()));
                QCOMPARE(chart.shownBarLabels().size(), qsizetype(c.bars.size()));
            }
        }
    }

    // The figure of a huge month stands upright over its bar, inside the plot; the others read
    // across as before.
    void aFigureTooWideForItsSlotStandsUpright()
    {
        const std::unique_ptr<BarChart> shown = drawnChart(QSize(1080, 565), {u"万元"_s, 10}, hugeJune());
        BarChart &chart = *shown;
        const QRectF plot = chart.chart()->mapToScene(chart.chart()->plotArea()).boundingRect();
        int upright = 0;
        for (const DrawnText &drawn : drawnTexts(chart)) {
            if (drawn.text == u"104938270665.329"_s) {
                ++upright;
                QVERIFY(drawn.box.height() > 2 * drawn.box.width());
                QVERIFY(drawn.box.top() >= plot.top());
            } else if (drawn.text == u"6.50065"_s || drawn.text == u"3.48329"_s) {
                QVERIFY(drawn.box.width() > drawn.box.height());
            }
        }
        QCOMPARE(upright, 1);
        // Ordinary figures alone read across again, on the axis of the scale step.
        chart.setBars(months({6.5, 2.6, 6.4, 4.5, 4.1, 8.8, 6.6, 3.02, 4.9, 8.7, 3.1, 3.4}));
        settle(chart);
        const QStringList figures = chart.shownValueLabels();
        QCOMPARE(figures.size(), 12);
        for (const DrawnText &drawn : drawnTexts(chart)) {
            if (figures.contains(drawn.text))
                QVERIFY2(drawn.box.width() > drawn.box.height(), qPrintable(drawn.text));
        }
        QCOMPARE(chart.valueAxisLabels().last(), u"10"_s);
    }

    // A figure that would stand above the plot, into the chart's title, raises the axis instead.
    void aFigureNearTheTopRaisesTheAxis()
    {
        const std::unique_ptr<BarChart> chart = drawnChart(
            QSize(860, 572), {u"万元"_s, 10}, months({6.5, 2.6, 6.4, 4.5, 4.1, 9.99, 6.6, 3.0, 4.9, 8.8, 3.1, 3.4}));
        QCOMPARE(chart->valueAxisLabels().last(), u"12"_s);
        const QStringList faults = chartLabelFaults(*chart);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    // Thinned labels are counted from the tallest bar, which always keeps both of its labels, as
    // the first and the last bar do.
    void theTallestBarAndTheEndsKeepTheirLabelsWhenThinned()
    {
        std::vector<double> values(200, 1.5);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] += double(i % 7) / 1000;
        values[97] = 9.876;
        const std::unique_ptr<BarChart> shown = drawnChart(QSize(860, 572), {u"千双"_s, 10}, bars(values));
        const BarChart &chart = *shown;
        QVERIFY(chart.shownValueLabels().size() < 200);
        QVERIFY(draws(chart, u"9.876"_s));
        QVERIFY(draws(chart, u"K98"_s));
        // So do the ends: K1 of 1.5 and K200 of 1.503.
        QCOMPARE(chart.shownValueLabels().first(), u"1.5"_s);
        QCOMPARE(chart.shownValueLabels().last(), u"1.503"_s);
        QCOMPARE(chart.shownBarLabels().first(), u"K1"_s);
        QCOMPARE(chart.shownBarLabels().last(), u"K200"_s);
        const QStringList faults = chartLabelFaults(chart, true);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    // A label cut short shows its whole text, and the bar's figure, in a tooltip over the bar or
    // its labels.
    void aTooltipShowsTheWholeLabelAndFigure()
    {
        const std::unique_ptr<BarChart> shown = drawnChart(QSize(860, 572), {u"万元"_s, 10}, customersLongFirst());
        BarChart &chart = *shown;
        QRectF cut;
        for (const DrawnText &drawn : drawnTexts(chart)) {
            if (drawn.text.endsWith(u'…') && LongName.startsWith(drawn.text.chopped(1)))
                cut = drawn.box;
        }
        QVERIFY(!cut.isNull());
        const QString whole = LongName + u"：104938270664.106万元"_s;
        const QPoint overLabel = chart.mapFromScene(cut.center());
        QCOMPARE(chart.toolTipAt(overLabel), whole);
        QHelpEvent help(QEvent::ToolTip, overLabel, chart.viewport()->mapToGlobal(overLabel));
        QCoreApplication::sendEvent(chart.viewport(), &help);
        QCOMPARE(QToolTip::text(), whole);

        const QRectF plot = chart.chart()->mapToScene(chart.chart()->plotArea()).boundingRect();
        const QPoint overLastBar = chart.mapFromScene(QPointF(plot.right() - 5, plot.bottom() - 5));
        QCOMPARE(chart.toolTipAt(overLastBar), u"莆田华辰鞋厂：9.8144万元"_s);
        QCOMPARE(chart.toolTipAt(chart.mapFromScene(QPointF(plot.center().x(), plot.top() - 40))), QString());
        QCOMPARE(chart.toolTipAt(chart.mapFromScene(QPointF(plot.left() - 10, plot.center().y()))), QString());
    }
};

QTEST_MAIN(BarChartTest)
#include "bar_chart_test.moc"
