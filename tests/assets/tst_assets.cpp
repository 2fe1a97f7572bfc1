// Checks the pictures the main window is made of: their sizes, the white
// surround that the window keys out, and that the icon controls line up
// with the screen painted in the background.

#include <QImage>
#include <QtTest>

namespace {

QImage load(const char *name)
{
    return QImage(QStringLiteral(VEXOR_ASSETS_DIR "/") + QLatin1String(name))
            .convertToFormat(QImage::Format_RGB32);
}

const QRgb White = qRgb(255, 255, 255);
const QRgb ScreenBlue = qRgb(0, 128, 255);

// The window places the background 16 pixels down; everything here is in
// background coordinates.
const int BackgroundTop = 16;

} // namespace

class TestAssets : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void surroundIsWhite_data();
    void surroundIsWhite();
    void noPaleFringe();
    void menuAreaIsBlue_data();
    void menuAreaIsBlue();
    void iconsMatchBackground_data();
    void iconsMatchBackground();
    void closeCross();
};

void TestAssets::sizes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::newRow("background") << "background.png" << QSize(466, 274);
    QTest::newRow("folder") << "folder.png" << QSize(72, 49);
    QTest::newRow("tools") << "tools.png" << QSize(85, 49);
    QTest::newRow("camera") << "camera.png" << QSize(79, 50);
    QTest::newRow("close") << "close.png" << QSize(10, 11);
    QTest::newRow("icon") << "icon.png" << QSize(32, 32);
}

void TestAssets::sizes()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const QImage image(QStringLiteral(VEXOR_ASSETS_DIR "/") + file);
    QVERIFY2(!image.isNull(), qPrintable(file));
    QCOMPARE(image.size(), size);
}

void TestAssets::surroundIsWhite_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::newRow("top left") << QPoint(0, 0);
    QTest::newRow("top right") << QPoint(465, 0);
    QTest::newRow("bottom left") << QPoint(0, 273);
    QTest::newRow("bottom right") << QPoint(465, 273);
    QTest::newRow("top middle") << QPoint(233, 0);
    QTest::newRow("corner curve") << QPoint(3, 10);
    QTest::newRow("last column") << QPoint(465, 137);
    QTest::newRow("last row") << QPoint(233, 273);
}

void TestAssets::surroundIsWhite()
{
    QFETCH(QPoint, at);
    QCOMPARE(load("background.png").pixel(at), White);
}

void TestAssets::noPaleFringe()
{
    // The colour key only removes exact white, so anything close to it
    // would show as a halo or a speck.
    const QImage image = load("background.png");
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (c == White)
                continue;
            if (qMin(qRed(c), qMin(qGreen(c), qBlue(c))) > 235)
                QFAIL(qPrintable(QString("pale pixel at %1,%2").arg(x).arg(y)));
        }
    }
}

void TestAssets::menuAreaIsBlue_data()
{
    // Window coordinates of the menu area's corners and edges, where the
    // program writes its banner.
    QTest::addColumn<QPoint>("window");
    QTest::newRow("top left") << QPoint(113, 90);
    QTest::newRow("top right") << QPoint(355, 90);
    QTest::newRow("bottom left") << QPoint(113, 216);
    QTest::newRow("bottom right") << QPoint(355, 216);
    QTest::newRow("banner") << QPoint(120, 206);
    QTest::newRow("banner end") << QPoint(347, 212);
    QTest::newRow("between icons") << QPoint(184, 100);
    QTest::newRow("below captions") << QPoint(234, 170);
}

void TestAssets::menuAreaIsBlue()
{
    QFETCH(QPoint, window);
    QCOMPARE(load("background.png").pixel(window - QPoint(0, BackgroundTop)), ScreenBlue);
}

void TestAssets::iconsMatchBackground_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("control"); // in window coordinates
    QTest::newRow("folder") << "folder.png" << QRect(120, 96, 65, 49);
    QTest::newRow("tools") << "tools.png" << QRect(184, 96, 81, 49);
    QTest::newRow("camera") << "camera.png" << QRect(272, 96, 81, 49);
}

void TestAssets::iconsMatchBackground()
{
    QFETCH(QString, file);
    QFETCH(QRect, control);
    const QImage background = load("background.png");
    const QImage icon = load(qPrintable(file));

    // Only the part of the picture inside its control shows; beyond the
    // picture the background shows through anyway.
    const QRect shown = control.intersected(QRect(control.topLeft(), icon.size()));
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        for (int x = shown.left(); x <= shown.right(); ++x) {
            const QPoint inIcon = QPoint(x, y) - control.topLeft();
            const QPoint inBackground(x, y - BackgroundTop);
            if (icon.pixel(inIcon) != background.pixel(inBackground))
                QFAIL(qPrintable(QString("%1 differs from the background at window %2,%3")
                                 .arg(file).arg(x).arg(y)));
        }
    }

    // The captions are written over the bottom rows, so those stay plain.
    for (int x = 0; x < shown.width(); ++x)
        QCOMPARE(icon.pixel(x, 45), ScreenBlue);
}

void TestAssets::closeCross()
{
    const QImage close = load("close.png");
    QCOMPARE(close.pixel(0, close.height() - 1), qRgb(0, 0, 0));
    bool cyan = false;
    for (int y = 0; y < close.height(); ++y)
        for (int x = 0; x < close.width(); ++x)
            cyan = cyan || close.pixel(x, y) == qRgb(0, 255, 255);
    QVERIFY(cyan);
}

QTEST_APPLESS_MAIN(TestAssets)
#include "tst_assets.moc"
