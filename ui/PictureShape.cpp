// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureShape.h"

#include <QList>
#include <QRect>

// Scans a picture into a region of its non-transparent pixels, and carries such a region through
// text and back. shapeFromText() doesn't normalise what it reads, so it depends on rectangles in
// the order shapeToText() wrote them. Empty text gives an empty region, which
// TImage::updateShape() answers by working from the pixels.
QRegion opaqueShape(const QImage &picture)
{
    // One QRgb per pixel whatever the source format, as the cast below needs.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QRegion shape;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width();) {
            if (qAlpha(line[x]) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < argb.width() && qAlpha(line[x]) != 0)
                ++x;
            // Alphas 0, 255, 9, 0 in row 2 add QRect(1, 2, 2, 1).
            shape += QRect(start, y, x - start, 1);
        }
    }
    return shape;
}

QString shapeToText(const QRegion &shape)
{
    QStringList lines;
    for (const QRect &r : shape)
        lines << QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return lines.join(QLatin1Char(' '));
}

QRegion shapeFromText(const QString &text)
{
    QList<QRect> rects;
    for (const QStringView rect : QStringView(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QList<QStringView> numbers = rect.split(QLatin1Char(','));
        // One malformed entry drops the whole shape.
        if (numbers.size() != 4)
            return {};
        rects << QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(),
                       numbers[3].toInt());
    }
    // The list is a region's own, sorted and merged as shapeToText() wrote
    // it, so it is taken as it is rather than united rectangle by rectangle.
    QRegion shape;
    shape.setRects(rects.constData(), int(rects.size()));
    return shape;
}
