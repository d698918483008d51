/*
 * Builds a frameless strip of five sunken labels placed side by side: the first four take fixed
 * widths and the last takes whatever width is left, recomputed on every resize. The labels let
 * mouse events pass through, so a left press anywhere on the strip reaches mousePressEvent and
 * emits pressed(). Text is read and written by part index, and an index outside 0 to PartCount - 1
 * is ignored.
 */
#include "shell/ui/main_status_bar.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

// Widths of parts 0 to 3, so the parts start at x 0, 76, 276 and 356, and the fifth starts at 836;
// at the constructor's width of 800 the fifth part gets max(800 - 836, 0) = 0.
constexpr std::array<int, MainStatusBar::PartCount - 1> FixedPartWidths = {76, 200, 80, 480};

} // namespace

MainStatusBar::MainStatusBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("状态条_提示"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    for (int i = 0; i < PartCount; ++i) {
        auto *label = new QLabel(this);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        // Presses go to the frame itself rather than being taken by a label.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_parts[std::size_t(i)] = label;
    }
    setPartText(0, QStringLiteral(" 当前用户："));
    setPartText(2, QStringLiteral(" 当前状态："));
    // A starting size only; the parts get their geometry in resizeEvent.
    resize(800, Height);
}

QString MainStatusBar::partText(int part) const
{
    if (QLabel *label = this->part(part))
        return label->text();
    return QString();
}

void MainStatusBar::setPartText(int part, const QString &text)
{
    if (QLabel *label = this->part(part))
        label->setText(text);
}

QLabel *MainStatusBar::part(int part) const
{
    // Out-of-range parts yield null, so partText returns an empty string and setPartText does
    // nothing.
    if (part < 0 || part >= PartCount)
        return nullptr;
    return m_parts[std::size_t(part)];
}

void MainStatusBar::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

void MainStatusBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    int left = 0;
    for (int i = 0; i < PartCount; ++i) {
        // The remainder is clamped at zero so a bar narrower than 836 pixels never gives the last
        // label a negative width.
        const int width = i < PartCount - 1 ? FixedPartWidths[std::size_t(i)] : std::max(this->width() - left, 0);
        m_parts[std::size_t(i)]->setGeometry(left, 0, width, height());
        left += width;
    }
}
