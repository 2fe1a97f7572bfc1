// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef APPICON_H
#define APPICON_H

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// The application icon: the handheld reduced to its outline, its shoulder
// buttons, its screen, the cross pad and the four buttons. From 32 pixels
// up it is painted from a few shapes, which the scalable SVG is written
// from too; at 16, 22 and 24 pixels, where scaled shapes blur into a grey
// blob, it is drawn pixel by pixel instead.
namespace AppIcon {

// One shape, in the coordinates of the 32-pixel size: a rounded rectangle
// or an ellipse, filled from `top` down to `bottom` (one colour when they
// are equal), outlined one unit wide in `stroke` unless it is transparent.
struct Shape
{
    enum Kind { Rounded, Ellipse };
    Kind kind;
    QRectF rect;
    qreal radius;
    QColor top;
    QColor bottom;
    QColor stroke = Qt::transparent;
};

// The shapes, back to front.
QList<Shape> shapes();

// Paints the shapes in the 32-unit square.
void paint(QPainter &p);

// The same shapes as an SVG document, for every size.
QString svg();

// The icon at `size` pixels: drawn by hand where a drawing for that size
// exists, painted from the shapes otherwise.
QImage draw(int size);

// The sizes drawn by hand.
QList<int> handDrawnSizes();

}  // namespace AppIcon

#endif
