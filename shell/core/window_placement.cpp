#include "shell/core/window_placement.h"

#include <algorithm>

namespace {

// The client length that lets its frame fit into `room`.
int fittingClient(int wanted, int room, int frame)
{
    return std::max(1, std::min(wanted, room - frame));
}

// Moves a span that starts at `start` and is `length` long inside [first, first + room); a span
// longer than the room starts at its first pixel.
int keepInside(int start, int length, int first, int room)
{
    return std::max(first, std::min(start, first + room - length));
}

} // namespace

QRect placeWindow(const QRect &screen, const QRect &available, QMargins frame, const WindowPlacementWish &wish)
{
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    const int clientWidth = fittingClient(wish.clientSize.width(), available.width(), frameWidth);
    const int clientHeight = fittingClient(wish.clientSize.height(), available.height(), frameHeight);
    const int outerWidth = clientWidth + frameWidth;
    const int outerHeight = clientHeight + frameHeight;

    const int centredLeft = screen.x() + (screen.width() - (wish.clientSize.width() + frameWidth)) / 2;
    const int centredTop = screen.y() + (screen.height() - (wish.centringHeight + frameHeight)) / 2 - wish.lift;
    const int left = keepInside(centredLeft, outerWidth, available.x(), available.width());
    const int top = keepInside(centredTop, outerHeight, available.y(), available.height());
    return QRect(left + frame.left(), top + frame.top(), clientWidth, clientHeight);
}
