#ifndef SCREENPLACEMENT_H
#define SCREENPLACEMENT_H

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

// Where a window whose frame is the given rectangle goes so that it lies
// wholly inside the available area: where it is when it fits, otherwise
// moved just enough; a window larger than the area keeps its top left
// corner (title bar and close button) inside.
QPoint placeInside(const QRect &frame, const QRect &available);

// Moves the window to the top left corner given (of its frame), kept inside
// the available area of the screen that holds the most of it. frame is what
// the window system adds around the window's own area.
void moveInsideScreen(QWidget *window, const QPoint &topLeft, const QMargins &frame);

#endif
