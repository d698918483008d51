/*
 * Holds a colour, shows it as a grey-framed swatch icon, and on click asks the prompter for
 * another colour. It stores the new colour and emits colourChosen only when one is picked.
 */
#include "reports/ui/colour_button.h"

#include "common/ui/prompter.h"

#include <QPainter>
#include <QPixmap>

ColourButton::ColourButton(Prompter &prompter, QWidget *parent)
    : QPushButton(parent)
    , m_prompter(prompter)
{
    setIconSize(QSize(28, 12));
    setColour(White);
    connect(this, &QPushButton::clicked, this, &ColourButton::choose);
}

void ColourButton::setColour(ColourRef colour)
{
    // Bits above the low 24 are dropped, so the swatch, colour() and colourChosen all see the same
    // masked value.
    m_colour = colour & 0xFFFFFF;
    QPixmap swatch(iconSize());
    swatch.fill(QColor(redOf(m_colour), greenOf(m_colour), blueOf(m_colour)));
    QPainter painter(&swatch);
    painter.setPen(Qt::gray);
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
}

void ColourButton::choose()
{
    const QColor initial(redOf(m_colour), greenOf(m_colour), blueOf(m_colour));
    // A cancelled prompt returns no value, which leaves the colour and the icon unchanged and
    // emits nothing.
    if (const std::optional<QColor> chosen = m_prompter.colour(QStringLiteral("选择颜色"), initial)) {
        setColour(colourRef(chosen->red(), chosen->green(), chosen->blue()));
        emit colourChosen(m_colour);
    }
}
