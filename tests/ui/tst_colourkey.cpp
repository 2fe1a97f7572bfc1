// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QPainter>

#include "ColourKey.h"

// Checks that one exact colour is treated as see-through, both when a region is made from an image
// and when a pixmap is drawn without that colour. The second is judged by what shows after drawing
// over white.
class TestColourKey : public QObject
{
    Q_OBJECT

private slots:
    void shape_data();
    void shape();
    void pictureWithoutColour();
};

void TestColourKey::shape_data()
{
    // clang-format off
    QTest::addColumn<QColor>("pixel");
    QTest::addColumn<bool>("inside");

    QTest::newRow("pure white is a hole") << QColor(255, 255, 255) << false;
    // Red is one step below 255, which is enough to stay: the match has no tolerance.
    QTest::newRow("near white stays") << QColor(254, 255, 255) << true;
    QTest::newRow("screen blue stays") << QColor(0, 128, 255) << true;
    QTest::newRow("black stays") << QColor(0, 0, 0) << true;
    QTest::newRow("cyan stays") << QColor(0, 255, 255) << true;
    // clang-format on
}

// A white image with one coloured pixel at (2, 1): only that pixel, or
// nothing, may be in the shape.
void TestColourKey::shape()
{
    QFETCH(QColor, pixel);
    QFETCH(bool, inside);

    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixelColor(2, 1, pixel);

    const QRegion region = colourKeyShape(image, Qt::white);
    QCOMPARE(region.contains(QPoint(2, 1)), inside);
    // The bounds also catch stray pixels elsewhere; an empty region's equal a default QRect.
    QCOMPARE(region.boundingRect(), inside ? QRect(2, 1, 1, 1) : QRect());
}

void TestColourKey::pictureWithoutColour()
{
    QPixmap cross(3, 3);
    cross.fill(Qt::black);
    // Column 1 turns cyan, columns 0 and 2 stay black. The temporary painter ends with the
    // statement, before the pixmap is read.
    QPainter(&cross).fillRect(1, 0, 1, 3, Qt::cyan);

    QImage drawn(3, 3, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter(&drawn).drawPixmap(0, 0, withoutColour(cross, Qt::black));
    QCOMPARE(drawn.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(drawn.pixelColor(1, 1), QColor(Qt::cyan));
}

QTEST_MAIN(TestColourKey)
#include "tst_colourkey.moc"
