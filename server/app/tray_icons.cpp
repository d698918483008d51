/*
 * Draws the tray pictures through one routine: a rounded square in the given colour with a bold
 * white Z centred on it. The idle and busy icons differ only in their fill.
 */
#include "server/app/tray_icons.h"

#include <QPainter>
#include <QPixmap>

namespace {

QIcon drawIcon(const QColor &fill)
{
    QPixmap picture(48, 48);
    // Cleared first so the corners outside the rounded square stay see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(2, 2, 44, 44), 8, 8);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(30);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Z"));
    return QIcon(picture);
}

} // namespace

QIcon idleTrayIcon()
{
    return drawIcon(QColor(0x2f, 0x6f, 0xb8));
}

QIcon busyTrayIcon()
{
    return drawIcon(QColor(0xe0, 0x7b, 0x1a));
}
