// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PICTURESHAPE_H
#define PICTURESHAPE_H

#include <QImage>
#include <QRegion>
#include <QString>

// The part of a picture that is drawn and takes the pointer: every pixel
// that is not fully transparent.
QRegion opaqueShape(const QImage &picture);

// A shape as text, its rectangles "x,y,width,height" apart by spaces, in
// the order the region holds them. The pictures carry theirs as the PNG text
// "Shape", so the program reads its shape instead of working it out from
// the pixels at every start.
QString shapeToText(const QRegion &shape);
QRegion shapeFromText(const QString &text);

#endif
