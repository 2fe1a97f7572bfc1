// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SCREENPLACEMENT_H
#define SCREENPLACEMENT_H

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window whose frame is the given rectangle goes so that it lies
// wholly inside the available area: where it is when it fits, otherwise
// moved just enough; a window larger than the area keeps its top left
// corner (title bar and close button) inside.
QPoint placeInside(const QRect &frame, const QRect &available);

// Where a dialog shown over a window goes, and how large it is, as
// QWidget::move and resize take them: the frame's top-left corner and the
// dialog's own size. The wanted size is made small enough that the dialog
// with its frame fits the available area, but never below the minimum; the
// frame is then centred on over (the window's frame), and kept inside the
// area as placeInside keeps it.
QRect placeOver(const QSize &wanted, const QSize &minimum, const QMargins &frame, const QRect &over,
                const QRect &available);

// Moves the window to the top left corner given (of its frame), kept inside
// the available area of the screen that holds the most of it. frame is what
// the window system adds around the window's own area.
void moveInsideScreen(QWidget *window, const QPoint &topLeft, const QMargins &frame);

// What the window system has put around the window: nothing until it has
// framed the window once shown, or where it frames nothing.
QMargins frameMargins(const QWidget *window);

#endif
