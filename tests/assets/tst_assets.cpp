// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the pictures the main window is made of, at their normal and their
// double size: their sizes, the see-through surround baked into them, the
// shape they carry, and that the icon controls line up with the screen
// painted in the background; and how the shape is found in a picture's
// pixels. Then the application icon the desktop shows, at every size of
// the icon theme and as SVG: it fills its square, and the small sizes are
// crisp and show the handheld's parts.

#include <QImage>
#include <QImageReader>
#include <QRegion>
#include <QXmlStreamReader>
#include <QtTest>

#include "PictureShape.h"

namespace {

QString path(const QString &name, int scale = 1)
{
    QString file = QStringLiteral(VEXOR_ASSETS_DIR "/") + name;
    return scale == 1 ? file : file.replace(".png", QString("@%1x.png").arg(scale));
}

QImage load(const QString &name, int scale = 1)
{
    return QImage(path(name, scale)).convertToFormat(QImage::Format_ARGB32);
}

bool clear(QRgb pixel)
{
    return qAlpha(pixel) == 0;
}

const QRgb ScreenBlue = qRgb(0, 128, 255);

// The window places the background 16 pixels down; everything here is in
// background coordinates.
const int BackgroundTop = 16;

// Pixels drawn into a test picture, each with its alpha.
using Drawn = QList<QPair<QPoint, int>>;

// The application icon at one size of the icon theme, as the install takes it.
QString themeIconPath(int size)
{
    return QStringLiteral(VEXOR_ASSETS_DIR "/hicolor/%1x%1/apps/app-icon.png").arg(size);
}

// The smallest rectangle that holds every pixel that shows at all.
QRect glyphBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!clear(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

const QRgb IconOutline = qRgb(22, 23, 26);

}  // namespace

class TestAssets : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void surroundIsClear_data();
    void surroundIsClear();
    void allOrNothing_data();
    void allOrNothing();
    void doubleKeepsTheOutline_data();
    void doubleKeepsTheOutline();
    void shapeIsTheOpaquePart_data();
    void shapeIsTheOpaquePart();
    void opaqueShapeTakesEveryDrawnPixel_data();
    void opaqueShapeTakesEveryDrawnPixel();
    void menuAreaIsBlue_data();
    void menuAreaIsBlue();
    void iconsMatchBackground_data();
    void iconsMatchBackground();
    void closeCross();
    void themeIcon_data();
    void themeIcon();
    void smallIconIsCrisp_data();
    void smallIconIsCrisp();
    void windowIconIsTheThemes();
    void scalableIcon();
};

void TestAssets::sizes_data()
{
    // clang-format off
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::newRow("background") << "background.png" << QSize(466, 274);
    QTest::newRow("folder") << "folder.png" << QSize(72, 49);
    QTest::newRow("tools") << "tools.png" << QSize(85, 49);
    QTest::newRow("camera") << "camera.png" << QSize(79, 50);
    QTest::newRow("close") << "close.png" << QSize(10, 11);
    QTest::newRow("icon") << "icon.png" << QSize(32, 32);
    QTest::newRow("background@2x") << "background@2x.png" << QSize(932, 548);
    QTest::newRow("folder@2x") << "folder@2x.png" << QSize(144, 98);
    QTest::newRow("tools@2x") << "tools@2x.png" << QSize(170, 98);
    QTest::newRow("camera@2x") << "camera@2x.png" << QSize(158, 100);
    QTest::newRow("close@2x") << "close@2x.png" << QSize(20, 22);
    // clang-format on
}

void TestAssets::sizes()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const QImage image(path(file));
    QVERIFY2(!image.isNull(), qPrintable(file));
    QCOMPARE(image.size(), size);
}

void TestAssets::surroundIsClear_data()
{
    // clang-format off
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("scale");
    for (int scale : {1, 2}) {
        const QByteArray size = scale == 1 ? "" : " @2x";
        QTest::newRow("top left" + size) << QPoint(0, 0) << scale;
        QTest::newRow("top right" + size) << QPoint(465, 0) << scale;
        QTest::newRow("bottom left" + size) << QPoint(0, 273) << scale;
        QTest::newRow("bottom right" + size) << QPoint(465, 273) << scale;
        QTest::newRow("top middle" + size) << QPoint(233, 0) << scale;
        QTest::newRow("corner curve" + size) << QPoint(3, 10) << scale;
        QTest::newRow("last column" + size) << QPoint(465, 137) << scale;
        QTest::newRow("last row" + size) << QPoint(233, 273) << scale;
    }
    // clang-format on
}

// What the window used to key out as white is fully transparent now, in
// every image pixel of the picture's pixel.
void TestAssets::surroundIsClear()
{
    QFETCH(QPoint, at);
    QFETCH(int, scale);
    const QImage image = load("background.png", scale);
    for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
            QVERIFY(clear(image.pixel(at * scale + QPoint(dx, dy))));
    QVERIFY(!clear(image.pixel(QPoint(233, 137) * scale)));
}

void TestAssets::allOrNothing_data()
{
    // clang-format off
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("scale");
    for (const char *file : {"background.png", "close.png", "folder.png", "tools.png", "camera.png"}) {
        QTest::newRow(file) << file << 1;
        QTest::newRow(QByteArray(file) + " @2x") << file << 2;
    }
    // clang-format on
}

// A pixel is drawn or not, never half: the X11 shape can only say yes or no,
// and nothing left pale from the old white surround may show as a halo.
void TestAssets::allOrNothing()
{
    QFETCH(QString, file);
    QFETCH(int, scale);
    const QImage image = load(file, scale);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (clear(c))
                continue;
            if (qAlpha(c) != 255)
                QFAIL(qPrintable(QString("half transparent at %1,%2").arg(x).arg(y)));
            if (qMin(qRed(c), qMin(qGreen(c), qBlue(c))) > 235)
                QFAIL(qPrintable(QString("pale pixel at %1,%2").arg(x).arg(y)));
        }
    }
}

void TestAssets::doubleKeepsTheOutline_data()
{
    // clang-format off
    QTest::addColumn<QString>("file");
    QTest::newRow("background") << "background.png";
    QTest::newRow("close") << "close.png";
    // clang-format on
}

// The window has one shape for both sizes, so the double picture is clear
// exactly where the normal one is, each of its pixels doubled.
void TestAssets::doubleKeepsTheOutline()
{
    QFETCH(QString, file);
    const QImage normal = load(file);
    const QImage twice = load(file, 2);
    for (int y = 0; y < twice.height(); ++y)
        for (int x = 0; x < twice.width(); ++x)
            if (clear(twice.pixel(x, y)) != clear(normal.pixel(x / 2, y / 2)))
                QFAIL(qPrintable(QString("%1 differs at %2,%3").arg(file).arg(x).arg(y)));
}

void TestAssets::shapeIsTheOpaquePart_data()
{
    // clang-format off
    QTest::addColumn<QString>("file");
    QTest::newRow("background") << "background.png";
    QTest::newRow("close") << "close.png";
    QTest::newRow("folder") << "folder.png";
    QTest::newRow("camera") << "camera.png";
    // clang-format on
}

// The shape a picture carries as text ("x,y,width,height" apart by spaces) covers its
// opaque pixels and nothing else.
void TestAssets::shapeIsTheOpaquePart()
{
    QFETCH(QString, file);
    const QString text = QImageReader(path(file)).text("Shape");
    QRegion shape;
    for (const QString &rect : text.split(' ')) {
        const QStringList n = rect.split(',');
        QCOMPARE(n.size(), 4);
        shape += QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
    }
    const QImage image = load(file);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (shape.contains(QPoint(x, y)) == clear(image.pixel(x, y)))
                QFAIL(
                    qPrintable(QString("%1: the shape is wrong at %2,%3").arg(file).arg(x).arg(y)));
}

void TestAssets::opaqueShapeTakesEveryDrawnPixel_data()
{
    // clang-format off
    // A 4x3 picture, clear but for the pixels listed with their alpha.
    QTest::addColumn<Drawn>("drawn");
    QTest::addColumn<QRegion>("shape");

    QTest::newRow("nothing drawn") << Drawn{} << QRegion();
    QTest::newRow("one opaque pixel") << Drawn{{QPoint(1, 1), 255}} << QRegion(1, 1, 1, 1);
    QTest::newRow("opaque run with half-transparent ends")
        << Drawn{{QPoint(0, 1), 127}, {QPoint(1, 1), 255}, {QPoint(2, 1), 255}, {QPoint(3, 1), 64}}
        << QRegion(0, 1, 4, 1);
    QTest::newRow("faint corner alone") << Drawn{{QPoint(3, 2), 1}} << QRegion(3, 2, 1, 1);
    QTest::newRow("faint edge above an opaque one")
        << Drawn{{QPoint(2, 0), 100}, {QPoint(2, 1), 255}} << QRegion(2, 0, 1, 2);
    // clang-format on
}

// Every pixel that shows at all is in the shape, however faint: a pixel
// left out would be drawn and yet let the pointer through to what lies
// beneath.
void TestAssets::opaqueShapeTakesEveryDrawnPixel()
{
    QFETCH(Drawn, drawn);
    QFETCH(QRegion, shape);
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (const auto &[point, alpha] : drawn)
        picture.setPixel(point, qRgba(0, 0, 0, alpha));
    QCOMPARE(opaqueShape(picture), shape);
}

void TestAssets::menuAreaIsBlue_data()
{
    // clang-format off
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
    // clang-format on
}

void TestAssets::menuAreaIsBlue()
{
    QFETCH(QPoint, window);
    const QPoint at = window - QPoint(0, BackgroundTop);
    QCOMPARE(load("background.png").pixel(at), ScreenBlue);
    const QImage twice = load("background.png", 2);
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
        QCOMPARE(twice.pixel(at * 2 + corner), ScreenBlue);
}

void TestAssets::iconsMatchBackground_data()
{
    // clang-format off
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("control"); // in window coordinates
    QTest::addColumn<int>("scale");
    for (int scale : {1, 2}) {
        const QByteArray size = scale == 1 ? "" : " @2x";
        QTest::newRow("folder" + size) << "folder.png" << QRect(120, 96, 65, 49) << scale;
        QTest::newRow("tools" + size) << "tools.png" << QRect(184, 96, 81, 49) << scale;
        QTest::newRow("camera" + size) << "camera.png" << QRect(272, 96, 81, 49) << scale;
    }
    // clang-format on
}

void TestAssets::iconsMatchBackground()
{
    QFETCH(QString, file);
    QFETCH(QRect, control);
    QFETCH(int, scale);
    const QImage background = load("background.png", scale);
    const QImage icon = load(file, scale);

    // Only the part of the picture inside its control shows; beyond the
    // picture the background shows through anyway. In image pixels:
    const QRect placed(control.topLeft() * scale, control.size() * scale);
    const QRect shown = placed.intersected(QRect(placed.topLeft(), icon.size()));
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        for (int x = shown.left(); x <= shown.right(); ++x) {
            const QPoint inIcon = QPoint(x, y) - placed.topLeft();
            const QPoint inBackground(x, y - BackgroundTop * scale);
            if (icon.pixel(inIcon) != background.pixel(inBackground))
                QFAIL(qPrintable(
                    QString("%1 differs from the background at %2,%3").arg(file).arg(x).arg(y)));
        }
    }

    // The captions are written over the bottom rows, so those stay plain.
    for (int x = 0; x < shown.width(); ++x)
        QCOMPARE(icon.pixel(x, 45 * scale), ScreenBlue);
}

void TestAssets::closeCross()
{
    const QImage close = load("close.png");
    QVERIFY(clear(close.pixel(0, close.height() - 1)));
    bool cyan = false;
    for (int y = 0; y < close.height(); ++y)
        for (int x = 0; x < close.width(); ++x)
            cyan = cyan || close.pixel(x, y) == qRgb(0, 255, 255);
    QVERIFY(cyan);
    // Pixel art: the double size is every pixel doubled.
    QImage twice = load("close.png", 2);
    twice.setDevicePixelRatio(1);
    QCOMPARE(twice, close.scaled(close.size() * 2));
}

void TestAssets::themeIcon_data()
{
    // clang-format off
    // The glyph spans the square's width and at least three quarters of its
    // height: the handheld is wide, but not so wide that it sits as a thin
    // strip in the middle.
    QTest::addColumn<int>("size");
    QTest::addColumn<QSize>("leastGlyph");
    QTest::newRow("16") << 16 << QSize(16, 12);
    QTest::newRow("22") << 22 << QSize(22, 17);
    QTest::newRow("24") << 24 << QSize(24, 18);
    QTest::newRow("32") << 32 << QSize(32, 24);
    QTest::newRow("48") << 48 << QSize(48, 36);
    QTest::newRow("64") << 64 << QSize(64, 48);
    QTest::newRow("128") << 128 << QSize(128, 96);
    QTest::newRow("256") << 256 << QSize(256, 192);
    // clang-format on
}

void TestAssets::themeIcon()
{
    QFETCH(int, size);
    QFETCH(QSize, leastGlyph);
    const QImage image(themeIconPath(size));
    QVERIFY2(!image.isNull(), qPrintable(themeIconPath(size)));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QVERIFY(clear(argb.pixel(0, 0)));
    const QRect box = glyphBox(argb);
    QVERIFY2(box.width() >= leastGlyph.width() && box.height() >= leastGlyph.height(),
             qPrintable(QString("the glyph is only %1x%2").arg(box.width()).arg(box.height())));
}

void TestAssets::smallIconIsCrisp_data()
{
    // clang-format off
    // The pad row is the glyph's middle row; the screen's blue is counted
    // out of the drawings (a 6x7 screen at 16, 10x10 with the icons at 22
    // and 24).
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("padRow");
    QTest::addColumn<int>("leastBlue");
    QTest::newRow("16") << 16 << 8 << 42;
    QTest::newRow("22") << 22 << 12 << 73;
    QTest::newRow("24") << 24 << 13 << 73;
    // clang-format on
}

// Drawn for its size: every pixel is there or not, none half, so nothing
// blurs; the outline closes the glyph on both sides, the screen is blue.
void TestAssets::smallIconIsCrisp()
{
    QFETCH(int, size);
    QFETCH(int, padRow);
    QFETCH(int, leastBlue);
    const QImage image = QImage(themeIconPath(size)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(size, size));
    int blue = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb c = image.pixel(x, y);
            if (!clear(c) && qAlpha(c) != 255)
                QFAIL(qPrintable(QString("half transparent at %1,%2").arg(x).arg(y)));
            blue += c == ScreenBlue;
        }
    }
    QVERIFY2(blue >= leastBlue, qPrintable(QString("%1 pixels of the screen's blue").arg(blue)));
    QCOMPARE(image.pixel(0, padRow), IconOutline);
    QCOMPARE(image.pixel(size - 1, padRow), IconOutline);
}

// The window's own icon is the theme's 32-pixel one.
void TestAssets::windowIconIsTheThemes()
{
    QCOMPARE(load("icon.png"), QImage(themeIconPath(32)).convertToFormat(QImage::Format_ARGB32));
}

// The scalable icon is an SVG drawn on the 32-unit square of the PNGs, with
// the screen's blue in it.
void TestAssets::scalableIcon()
{
    QFile file(QStringLiteral(VEXOR_ASSETS_DIR "/hicolor/scalable/apps/app-icon.svg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QLatin1String("svg"));
    QCOMPARE(xml.namespaceUri(), QLatin1String("http://www.w3.org/2000/svg"));
    QCOMPARE(xml.attributes().value("viewBox"), QLatin1String("0 0 32 32"));
    int shapes = 0;
    bool screen = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("rect") || xml.name() == QLatin1String("ellipse")) {
            ++shapes;
            screen = screen || xml.attributes().value("fill") == QLatin1String("#0080ff");
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(shapes >= 10);
    QVERIFY(screen);
}

QTEST_APPLESS_MAIN(TestAssets)
#include "tst_assets.moc"
