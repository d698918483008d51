#include "reports/ui/bar_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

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
    m_set->setLabelColor(Qt::black);
    m_series->append(m_set);
    m_series->setLabelsVisible(true);
    m_series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(m_series);

    m_categories = new QBarCategoryAxis(chart);
    m_values = new QValueAxis(chart);
    m_values->setLabelFormat(QStringLiteral("%g"));
    m_values->setTickCount(11);
    chart->addAxis(m_categories, Qt::AlignBottom);
    chart->addAxis(m_values, Qt::AlignLeft);
    m_series->attachAxis(m_categories);
    m_series->attachAxis(m_values);
    setChart(chart);
    setValueLabelTemplate(QStringLiteral("${v}"));
    updateValueAxis();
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
    m_categories->setTitleText(caption);
}

QString BarChart::axisCaption() const
{
    return m_categories->titleText();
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
    QString format = text;
    format.replace(QStringLiteral("${v}"), QStringLiteral("@value"));
    m_series->setLabelsFormat(format);
}

void BarChart::setScale(const ChartScale &scale)
{
    m_scale = scale;
    m_values->setTitleText(scale.unit);
    updateValueAxis();
}

void BarChart::setBars(const std::vector<ChartBar> &bars)
{
    m_bars = bars;
    QStringList labels;
    QList<qreal> values;
    for (const ChartBar &bar : bars) {
        labels.append(bar.label);
        values.append(bar.value);
    }
    m_set->remove(0, m_set->count());
    m_categories->clear();
    m_categories->append(labels);
    m_set->append(values);
    updateValueAxis();
}

void BarChart::updateValueAxis()
{
    double top = std::max(1, m_scale.step);
    for (const ChartBar &bar : m_bars)
        top = std::max(top, bar.value);
    // Room above the tallest bar for its value label.
    if (top > m_scale.step)
        top = std::ceil(top * 1.1);
    m_values->setRange(0, top);
}
