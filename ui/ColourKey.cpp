// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColourKey.h"

#include <QBitmap>
#include <QPixmap>

QRegion colourKeyShape(const QImage &image, const QColor &key)
{
    // Easy to get backwards: in the mono image MaskInColor makes, the key
    // colour's pixels are 0, and a region built from a bitmap covers its 1s.
    const QImage opaque =
        image.convertToFormat(QImage::Format_RGB32).createMaskFromColor(key.rgb(), Qt::MaskInColor);
    return QRegion(QBitmap::fromImage(opaque));
}

QPixmap withoutColour(const QPixmap &picture, const QColor &key)
{
    QPixmap result = picture;
    result.setMask(picture.createMaskFromColor(key, Qt::MaskInColor));
    return result;
}
