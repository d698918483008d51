/*
 * Routes job texts to a status label and progress to a shared bar, holding both through QPointer
 * so that a missing or destroyed part turns the matching call into a no-op.
 */
#include "common/ui/status_reporter.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

StatusReporter::StatusReporter(QLabel *messagePart, QProgressBar *progressBar, QObject *parent)
    : QObject(parent)
    , m_messagePart(messagePart)
    , m_progressBar(progressBar)
{
}

void StatusReporter::showMessage(const QString &text)
{
    if (m_messagePart)
        m_messagePart->setText(text);
}

QString StatusReporter::message() const
{
    return m_messagePart ? m_messagePart->text() : QString();
}

void StatusReporter::showProgress(const QString &text, int step, int total)
{
    showMessage(progressText(text, step, total));
    // Maximum before value: with the bar at 5 of 5, showProgress(text, 8, 10) would otherwise
    // clamp 8 to 5.
    setProgressMaximum(total);
    setProgressValue(step);
}

void StatusReporter::setProgressMaximum(int maximum)
{
    // A negative total becomes 0, the empty range.
    if (m_progressBar)
        m_progressBar->setMaximum(std::max(maximum, 0));
}

void StatusReporter::setProgressValue(int value)
{
    if (m_progressBar)
        m_progressBar->setValue(std::clamp(value, m_progressBar->minimum(), m_progressBar->maximum()));
}

QString StatusReporter::progressText(const QString &text, int step, int total)
{
    return text + u'（' + QString::number(step) + u'/' + QString::number(total) + u'）';
}
