/*
 * Draws each toolbar button's picture with QPainter on a 32-unit square and packs it into a QIcon.
 * toolbarIcon renders the same drawing at three pixel sizes by scaling the painter. drawIcon picks
 * the picture from the button index, taken as a ToolbarButton, and builds it from a few shape
 * helpers (arrow, crate, sole, gear) plus inline strokes and fills.
 */
#include "shell/ui/toolbar_icons.h"

#include "shell/core/toolbar_actions.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Round joins and caps keep the short, thick strokes of these small pictures from ending in square
// corners.
QPen outline(const QColor &colour, double width = 2.0)
{
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void drawArrow(QPainter &p, QPointF from, QPointF to, const QColor &colour)
{
    p.setPen(outline(colour, 3.0));
    p.drawLine(from, to);
    // The two head strokes run back from `to`, 0.6 radians to each side of the shaft's direction
    // and 6 units long. For a shaft pointing straight down the angle is Pi/2, so each tip lands
    // about 4.9 units above `to` and 3.4 units to the side.
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double head = 6.0;
    for (double side : {-0.6, 0.6}) {
        const QPointF tip(to.x() - head * std::cos(angle + side), to.y() - head * std::sin(angle + side));
        p.drawLine(to, tip);
    }
}

void drawCrate(QPainter &p, const QColor &colour)
{
    p.setPen(outline(colour.darker(140)));
    p.setBrush(colour);
    // The crate body spans x 5..27 and y 15..28, with a line across it at y 20.
    p.drawRoundedRect(QRectF(5, 15, 22, 13), 2, 2);
    p.drawLine(QPointF(5, 20), QPointF(27, 20));
}

void drawSole(QPainter &p, const QRectF &box, const QColor &fill, const QColor &line)
{
    // A shoe sole seen from below: a broad forefoot, a narrow waist and a round heel.
    const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    QPainterPath sole;
    // Each point is a fraction of the box, so the same outline fits both the product picture and
    // the smaller sole inside the mold frame. The path starts and ends at the top middle.
    sole.moveTo(x + 0.50 * w, y);
    sole.cubicTo(x + 0.95 * w, y, x + 1.00 * w, y + 0.35 * h, x + 0.80 * w, y + 0.52 * h);
    sole.cubicTo(x + 0.68 * w, y + 0.62 * h, x + 0.85 * w, y + 0.80 * h, x + 0.72 * w, y + 0.93 * h);
    sole.cubicTo(x + 0.60 * w, y + 1.02 * h, x + 0.30 * w, y + 1.02 * h, x + 0.26 * w, y + 0.88 * h);
    sole.cubicTo(x + 0.22 * w, y + 0.74 * h, x + 0.30 * w, y + 0.62 * h, x + 0.18 * w, y + 0.50 * h);
    sole.cubicTo(x + 0.00 * w, y + 0.32 * h, x + 0.10 * w, y, x + 0.50 * w, y);
    p.setPen(outline(line, 1.6));
    p.setBrush(fill);
    p.drawPath(sole);
}

void drawGear(QPainter &p, const QColor &colour)
{
    const QPointF centre(16, 16);
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen segments, each Pi/8 wide, alternate between radius 13 on even i (tooth tops) and
    // radius 10 on odd i (gaps). For example, i = 0 spans -Pi/16..Pi/16 at radius 13. Joining each
    // p0 to the previous p1 draws the flank between the two radii.
    for (int i = 0; i < teeth * 2; ++i) {
        const double radius = (i % 2 == 0) ? 13.0 : 10.0;
        const double a0 = (i - 0.5) * Pi / teeth;
        const double a1 = (i + 0.5) * Pi / teeth;
        const QPointF p0(centre.x() + radius * std::cos(a0), centre.y() + radius * std::sin(a0));
        const QPointF p1(centre.x() + radius * std::cos(a1), centre.y() + radius * std::sin(a1));
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    gear.addEllipse(centre, 4.5, 4.5);
    // Odd-even filling leaves the 4.5-unit centre circle as a hole instead of painting it over.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(outline(colour.darker(150), 1.2));
    p.setBrush(colour);
    p.drawPath(gear);
}

void drawIcon(QPainter &p, int index)
{
    const QColor blue(0x2f, 0x76, 0xd2);
    const QColor green(0x2e, 0x9d, 0x5b);
    const QColor orange(0xe8, 0x7d, 0x1e);
    const QColor gold(0xe3, 0xb0, 0x2a);
    const QColor slate(0x55, 0x67, 0x7d);
    const QColor red(0xd6, 0x3c, 0x3c);
    const QColor teal(0x1f, 0x9a, 0xa0);

    // An index that matches none of these cases draws nothing, which leaves the pixmap
    // transparent.
    switch (static_cast<ToolbarButton>(index)) {
    case ToolbarButton::PurchaseManagement:
        drawCrate(p, QColor(0xd9, 0xb3, 0x7c));
        // Purchases and sales share the crate and differ only in the arrow: down into the crate
        // for purchases, up out of it for sales.
        drawArrow(p, QPointF(16, 2), QPointF(16, 17), green);
        break;
    case ToolbarButton::SalesManagement:
        drawCrate(p, QColor(0xd9, 0xb3, 0x7c));
        drawArrow(p, QPointF(16, 17), QPointF(16, 2), orange);
        break;
    case ToolbarButton::IncomeExpense: {
        p.setPen(outline(gold.darker(140)));
        p.setBrush(gold);
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setPen(outline(Qt::white, 2.2));
        // The white strokes draw a Y-shaped currency sign with two crossbars on the gold coin.
        p.drawLine(QPointF(11, 9), QPointF(16, 15));
        p.drawLine(QPointF(21, 9), QPointF(16, 15));
        p.drawLine(QPointF(16, 15), QPointF(16, 24));
        p.drawLine(QPointF(11.5, 17), QPointF(20.5, 17));
        p.drawLine(QPointF(11.5, 21), QPointF(20.5, 21));
        break;
    }
    case ToolbarButton::ProductDisplay:
        drawSole(p, QRectF(8, 2, 16, 28), QColor(0x8b, 0x5e, 0x3c), QColor(0x4a, 0x30, 0x1e));
        break;
    case ToolbarButton::MoldManagement:
        p.setPen(outline(slate.darker(130)));
        p.setBrush(QColor(0xb8, 0xc4, 0xd2));
        p.drawRoundedRect(QRectF(3, 3, 26, 26), 4, 4);
        drawSole(p, QRectF(10, 6, 12, 20), QColor(0x55, 0x67, 0x7d), slate.darker(150));
        break;
    case ToolbarButton::ProgramSettings:
        drawGear(p, slate);
        break;
    case ToolbarButton::Statistics: {
        p.setPen(outline(slate, 1.6));
        p.drawLine(QPointF(4, 28), QPointF(29, 28));
        p.setPen(Qt::NoPen);
        const double heights[] = {10, 17, 13, 22};
        // Four bars stand 6 units apart, and the last one is full blue while the others are
        // lighter. Each bar's top is 27 minus its height, so all of them rest on y 27 just above
        // the axis at 28.
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i == 3 ? blue : blue.lighter(140));
            p.drawRect(QRectF(6 + i * 6, 27 - heights[i], 4.5, heights[i]));
        }
        break;
    }
    case ToolbarButton::SalesRanking: {
        p.setPen(outline(gold.darker(150), 1.4));
        p.setBrush(gold);
        QPainterPath cup;
        cup.moveTo(9, 4);
        cup.lineTo(23, 4);
        cup.cubicTo(23, 15, 19, 18, 16, 18);
        cup.cubicTo(13, 18, 9, 15, 9, 4);
        p.drawPath(cup);
        p.setBrush(Qt::NoBrush);
        // Qt arc angles count sixteenths of a degree. Both handles start at 90 degrees and sweep
        // 180, counter-clockwise on the left and clockwise (the negative sweep) on the right, so
        // each bulges outward.
        p.drawArc(QRectF(4, 6, 7, 7), 90 * 16, 180 * 16);
        p.drawArc(QRectF(21, 6, 7, 7), 90 * 16, -180 * 16);
        p.setBrush(gold);
        p.drawRect(QRectF(14.5, 18, 3, 5));
        p.setBrush(QColor(0x8b, 0x5e, 0x3c));
        p.drawRoundedRect(QRectF(9, 23, 14, 5), 1, 1);
        break;
    }
    case ToolbarButton::LockProgram:
        p.setPen(outline(slate, 3.0));
        p.setBrush(Qt::NoBrush);
        // The shackle is the upper half of the ellipse (0 to 180 degrees), and two short straight
        // legs carry it down into the body at y 14.
        p.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
        p.drawLine(QPointF(9, 11), QPointF(9, 14));
        p.drawLine(QPointF(23, 11), QPointF(23, 14));
        p.setPen(outline(gold.darker(150), 1.4));
        p.setBrush(gold);
        p.drawRoundedRect(QRectF(5, 14, 22, 15), 3, 3);
        p.setPen(outline(QColor(0x4a, 0x3a, 0x10), 2.2));
        p.drawLine(QPointF(16, 19), QPointF(16, 24));
        break;
    case ToolbarButton::CompanyCard:
        p.setPen(outline(teal.darker(140), 1.4));
        p.setBrush(QColor(0xf4, 0xfb, 0xfb));
        p.drawRoundedRect(QRectF(2, 7, 28, 19), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(teal);
        p.drawEllipse(QPointF(9, 14), 3, 3);
        // The upper half of a pie under the head circle forms the shoulders of the figure on the
        // card.
        p.drawPie(QRectF(4.5, 17, 9, 8), 0, 180 * 16);
        p.setPen(outline(teal, 1.6));
        p.drawLine(QPointF(16, 12), QPointF(27, 12));
        p.drawLine(QPointF(16, 16.5), QPointF(25, 16.5));
        p.drawLine(QPointF(16, 21), QPointF(23, 21));
        break;
    case ToolbarButton::SystemTools: {
        // The rotation of 45 degrees about the centre is undone by restore, so the wrench can be
        // built upright around the origin without tilting anything drawn afterwards.
        p.save();
        p.translate(16, 16);
        p.rotate(45);
        p.setPen(outline(slate.darker(140), 1.2));
        p.setBrush(slate.lighter(130));
        QPainterPath wrench;
        wrench.addRoundedRect(QRectF(-2.5, -4, 5, 17), 1.5, 1.5);
        QPainterPath head;
        head.addEllipse(QPointF(0, -8), 6.5, 6.5);
        QPainterPath jaw;
        jaw.addRect(QRectF(-2.5, -16, 5, 7));
        // Cutting the jaw rectangle out of the head circle opens the wrench's mouth at the top of
        // the upright shape.
        p.drawPath(wrench.united(head).subtracted(jaw));
        p.restore();
        break;
    }
    case ToolbarButton::QuitProgram:
        p.setPen(outline(red, 3.2));
        p.setBrush(Qt::NoBrush);
        // The ring starts at 125 degrees and sweeps 290, ending at 55. This leaves a 70-degree gap
        // centred on the top, where the vertical stroke stands.
        p.drawArc(QRectF(5, 6, 22, 22), 125 * 16, 290 * 16);
        p.drawLine(QPointF(16, 3), QPointF(16, 15));
        break;
    }
}

} // namespace

QIcon toolbarIcon(int index)
{
    QIcon icon;
    // QIcon chooses among these pixmaps for the size it is shown at. The painter is scaled by
    // size/32, for example 0.75 at 24 pixels and 1.5 at 48, so the 32-unit drawing fills each
    // pixmap.
    for (const int size : {24, 32, 48}) {
        QPixmap pixmap(size, size);
        // The fill is needed because a new QPixmap's contents are undefined, and the corners must
        // stay see-through.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 32.0, size / 32.0);
        drawIcon(painter, index);
        // Painting is finished before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
