// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef COLOURKEY_H
#define COLOURKEY_H

#include <QColor>
#include <QImage>
#include <QRegion>

// The part of an image that is not the key colour: where a colour-keyed
// window is drawn and takes the pointer. Everything of the key colour is a
// hole the pointer passes through.
QRegion colourKeyShape(const QImage &image, const QColor &key);

// The picture with every pixel of the key colour made fully transparent.
QPixmap withoutColour(const QPixmap &picture, const QColor &key);

#endif
