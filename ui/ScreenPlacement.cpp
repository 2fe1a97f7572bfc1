// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Fits window rectangles into a screen's available area, treating each axis separately through
// placeAlong(). placeOver() first settles a dialog's size and centres its frame, then hands that
// to placeInside(); moveInsideScreen() picks the screen by overlap and uses the same step. Sizes
// here include the frame unless they are a window's own.
int placeAlong(int start, int length, int areaStart, int areaLength)
{
    // Right or bottom edge first, so an oversized window ends up at the start.
    start = std::min(start, areaStart + areaLength - length);
    // In an area from 0 to 1000, start 900 with length 300 becomes 700; length 1200 gives -200,
    // raised to 0.
    return std::max(start, areaStart);
}

QScreen *screenHolding(const QRect &frame, QScreen *fallback)
{
    QScreen *best = nullptr;
    long long most = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        const long long area = common.isEmpty() ? 0 : (long long)common.width() * common.height();
        // Strictly more, so on a tie the earlier screen stays, and a frame touching no screen gets
        // the fallback.
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    return best ? best : fallback;
}

}  // namespace

QPoint placeInside(const QRect &frame, const QRect &available)
{
    return {placeAlong(frame.x(), frame.width(), available.x(), available.width()),
            placeAlong(frame.y(), frame.height(), available.y(), available.height())};
}

QRect placeOver(const QSize &wanted, const QSize &minimum, const QMargins &frame, const QRect &over,
                const QRect &available)
{
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // The minimum comes last so it wins over the area. With 800x600 available and a 20 high title
    // bar, 900x700 becomes 800x580.
    const QSize size = wanted.boundedTo(available.size() - frameSize).expandedTo(minimum);
    const QSize framed = size + frameSize;
    const QRect centred(over.x() + (over.width() - framed.width()) / 2,
                        over.y() + (over.height() - framed.height()) / 2, framed.width(),
                        framed.height());
    // Mixed on purpose: the frame's corner, but the size without the frame.
    return {placeInside(centred, available), size};
}

void moveInsideScreen(QWidget *window, const QPoint &topLeft, const QMargins &frame)
{
    // At a scale, the frame's width is rounded to whole units of ours, and
    // may be up to one more.
    const int rounding = !frame.isNull() && window->devicePixelRatioF() > 1.0 ? 1 : 0;
    const QRect wanted(
        topLeft, window->size().grownBy(frame + QMargins(rounding, rounding, rounding, rounding)));
    QScreen *screen = screenHolding(wanted, window->screen());
    window->move(screen ? placeInside(wanted, screen->availableGeometry()) : topLeft);
}

QMargins frameMargins(const QWidget *window)
{
    // Before framing both rectangles are equal, so every margin is 0.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}
