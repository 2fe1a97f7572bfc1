// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's pictures: the handheld player that forms the main
// window, its three menu icons, the close cross and the application icon.
//
//   drawassets <output folder>
//
// Every picture is drawn on pure white, which is then baked into the
// picture as full transparency: the window needs no colour key at start-up.
// The handheld's outline is drawn without anti-aliasing and nothing on the
// body comes close to white, so the transparency is all or nothing and the
// window's shape, stored in each picture as rectangles, matches it exactly.
// Each picture is also drawn at twice the size (name@2x.png) for scaled
// screens, with the outline of the normal one.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>

#include "AppIcon.h"
#include "PictureShape.h"

namespace {

const QColor ScreenBlue(0, 128, 255);
const QColor Surround(255, 255, 255);
const QColor Outline(28, 30, 34);

// Menu icons: light grey on the screen blue, outlined in dark navy.
const QColor IconLight(222, 226, 232);
const QColor IconMid(186, 192, 204);
const QColor IconDark(120, 130, 146);
const QColor IconLine(22, 38, 70);

// Where the window shows the icon pictures, in background coordinates
// (the background sits 16 pixels below the window's top), and how much of
// each picture its control lets through.
struct IconPlace
{
    const char *file;
    QPoint pos;
    QSize control;
};
const IconPlace Places[] = {
    {"folder.png", {120, 80}, {65, 49}},
    {"tools.png", {184, 80}, {81, 49}},
    {"camera.png", {272, 80}, {81, 49}},
};

// In background coordinates: the blue menu area the program writes on, the
// whole display (status bar above it, a thin strip below) and the dark glass
// front around the display, cut 4:3 like the player's screen.
const QRect MenuArea(113, 74, 243, 127);
const QRect Lcd(113, 58, 243, 149);
const QRect Glass(98, 26, 270, 205);

QImage blank(int w, int h, const QColor &fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// A picture drawn with `scale` image pixels to each of its pixels: the
// drawing code keeps the coordinates of the normal size.
QImage canvas(QSize size, const QColor &fill, int scale)
{
    return blank(size.width() * scale, size.height() * scale, fill);
}

// Sized in pixels: the pictures are pixel art, whatever the screen's dpi.
QFont pixelFont(int pixels, bool bold, qreal spacing = 0)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

QPen iconPen()
{
    return QPen(IconLine, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage drawFolder(int scale)
{
    QImage image = canvas(QSize(72, 49), ScreenBlue, scale);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(iconPen());

    QPainterPath back;
    back.moveTo(15.5, 10.5);
    back.lineTo(16.5, 7.5);
    back.lineTo(29.5, 7.5);
    back.lineTo(32.5, 11.5);
    back.lineTo(55.5, 11.5);
    back.lineTo(55.5, 35.5);
    back.lineTo(15.5, 35.5);
    back.closeSubpath();
    p.setBrush(IconDark);
    p.drawPath(back);

    // A sheet peeking out of the open folder.
    p.setBrush(QColor(206, 212, 222));
    p.drawRect(QRectF(19.5, 13.5, 32, 14));

    // The front flap leans forward, lit from the top left.
    QLinearGradient front(0, 17, 0, 36);
    front.setColorAt(0, IconLight);
    front.setColorAt(1, IconMid);
    QPainterPath flap;
    flap.moveTo(15.5, 35.5);
    flap.lineTo(20.5, 18.5);
    flap.lineTo(60.5, 18.5);
    flap.lineTo(55.5, 35.5);
    flap.closeSubpath();
    p.setBrush(front);
    p.drawPath(flap);

    // A play mark in the screen's own blue says "video".
    QPainterPath play;
    play.moveTo(35, 22);
    play.lineTo(43.5, 27);
    play.lineTo(35, 32);
    play.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ScreenBlue);
    p.drawPath(play);
    return image;
}

QImage drawTools(int scale)
{
    QImage image = canvas(QSize(85, 49), ScreenBlue, scale);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(iconPen());
    p.translate(45, 21);

    // Screwdriver, tip at the bottom right, drawn first so the wrench lies on top.
    p.save();
    p.rotate(45);
    p.setBrush(IconMid);
    p.drawRect(QRectF(-3, -1.5, 21, 3));
    p.drawRect(QRectF(17, -2.5, 3, 5));
    QLinearGradient grip(0, -5, 0, 5);
    grip.setColorAt(0, IconLight);
    grip.setColorAt(1, IconDark);
    p.setBrush(grip);
    p.drawRoundedRect(QRectF(-23, -5, 20, 10), 4, 4);
    p.drawLine(QPointF(-18, -2), QPointF(-8, -2));
    p.drawLine(QPointF(-18, 2), QPointF(-8, 2));
    p.restore();

    // Open-ended wrench, jaws at the top right.
    p.save();
    p.rotate(-45);
    QPainterPath wrench;
    wrench.addRoundedRect(QRectF(-23, -3.5, 36, 7), 3.5, 3.5);
    wrench.addEllipse(QPointF(15, 0), 8.5, 8.5);
    wrench.setFillRule(Qt::WindingFill);
    QPainterPath jaws;
    jaws.addRect(QRectF(15, -3.2, 10, 6.4));
    wrench = wrench.simplified().subtracted(jaws);
    QPainterPath hole;
    hole.addEllipse(QPointF(-18.5, 0), 1.8, 1.8);
    wrench = wrench.subtracted(hole);
    QLinearGradient steel(0, -8, 0, 8);
    steel.setColorAt(0, IconLight);
    steel.setColorAt(1, IconMid);
    p.setBrush(steel);
    p.drawPath(wrench);
    p.restore();
    return image;
}

QImage drawCamera(int scale)
{
    QImage image = canvas(QSize(79, 50), ScreenBlue, scale);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(iconPen());

    // Two film reels on top, the back one a little smaller.
    const struct
    {
        QPointF c;
        qreal r;
    } reels[] = {{{27.5, 10.5}, 7}, {{43.5, 9.5}, 8}};
    for (const auto &reel : reels) {
        QRadialGradient shade(reel.c - QPointF(2, 2), reel.r * 1.4);
        shade.setColorAt(0, IconLight);
        shade.setColorAt(1, IconMid);
        p.setBrush(shade);
        p.drawEllipse(reel.c, reel.r, reel.r);
        p.setBrush(ScreenBlue);
        for (int i = 0; i < 5; ++i) {
            const QPointF hole =
                reel.c + QTransform().rotate(-90 + i * 72).map(QPointF(reel.r * 0.55, 0));
            p.drawEllipse(hole, 1.2, 1.2);
        }
        p.setBrush(IconDark);
        p.drawEllipse(reel.c, 1, 1);
    }

    QLinearGradient body(0, 18, 0, 36);
    body.setColorAt(0, IconLight);
    body.setColorAt(1, IconMid);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(18.5, 18.5, 36, 17), 2.5, 2.5);

    // Lens hood opening to the right.
    QPainterPath lens;
    lens.moveTo(54.5, 23.5);
    lens.lineTo(63.5, 19.5);
    lens.lineTo(63.5, 34.5);
    lens.lineTo(54.5, 30.5);
    lens.closeSubpath();
    p.setBrush(IconDark);
    p.drawPath(lens);

    // A recording light and a viewfinder give it scale.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 40, 40));
    p.drawEllipse(QPointF(23.5, 23.5), 1.8, 1.8);
    p.setBrush(IconDark);
    p.drawRect(QRectF(30, 24, 18, 2));
    p.drawRect(QRectF(30, 29, 18, 2));
    return image;
}

// The handheld's outline: a rounded body with two shoulder buttons poking
// out of its top edge.
QPainterPath silhouette()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 6, 463, 267), 42, 42);
    path.addRoundedRect(QRectF(26, 0, 104, 30), 8, 8);
    path.addRoundedRect(QRectF(335, 0, 104, 30), 8, 8);
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

void drawShoulders(QPainter &p)
{
    for (const QRectF r : {QRectF(26, 0, 104, 30), QRectF(335, 0, 104, 30)}) {
        p.setPen(Qt::NoPen);
        p.setBrush(Outline);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawRoundedRect(r, 8, 8);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 14);
        g.setColorAt(0, QColor(104, 108, 118));
        g.setColorAt(1, QColor(58, 61, 68));
        p.setBrush(g);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 7, 7);
    }
}

void drawBody(QPainter &p)
{
    // The outermost ring goes down without anti-aliasing: a blend with the
    // white surround would leave a pale halo.
    const QRectF outer(1, 6, 463, 267);
    p.setPen(Qt::NoPen);
    p.setBrush(Outline);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRoundedRect(outer, 42, 42);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient shell(0, 6, 0, 273);
    shell.setColorAt(0, QColor(98, 102, 112));
    shell.setColorAt(0.45, QColor(74, 77, 85));
    shell.setColorAt(1, QColor(50, 52, 58));
    p.setBrush(shell);
    p.drawRoundedRect(outer.adjusted(1, 1, -1, -1), 41, 41);

    // Bevel: a lit rim on the top and left, a shaded one on the bottom and right.
    QLinearGradient rim(0, 6, 200, 340);
    rim.setColorAt(0, QColor(150, 155, 166));
    rim.setColorAt(0.45, QColor(100, 104, 113, 0));
    rim.setColorAt(0.6, QColor(30, 32, 36, 0));
    rim.setColorAt(1, QColor(30, 32, 36));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(rim), 2.5));
    p.drawRoundedRect(outer.adjusted(2.5, 2.5, -2.5, -2.5), 39, 39);

    // A broad soft sheen across the upper half.
    QRadialGradient sheen(120, 30, 260);
    sheen.setColorAt(0, QColor(255, 255, 255, 26));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawRoundedRect(outer.adjusted(5, 5, -5, -5), 37, 37);
}

// A shallow round dip in the shell, shaded opposite to the shell's bevel.
void drawWell(QPainter &p, QPointF c, qreal r)
{
    QLinearGradient g(c - QPointF(r, r), c + QPointF(r, r));
    g.setColorAt(0, QColor(40, 42, 47));
    g.setColorAt(1, QColor(112, 116, 126));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    QRadialGradient floor(c, r);
    floor.setColorAt(0, QColor(66, 69, 76));
    floor.setColorAt(1, QColor(58, 61, 67));
    p.setBrush(floor);
    p.drawEllipse(c, r - 2, r - 2);
}

void drawDpad(QPainter &p, QPointF c)
{
    drawWell(p, c, 40);
    QPainterPath cross;
    cross.addRoundedRect(QRectF(c.x() - 9, c.y() - 30, 18, 60), 3, 3);
    cross.addRoundedRect(QRectF(c.x() - 30, c.y() - 9, 60, 18), 3, 3);
    cross.setFillRule(Qt::WindingFill);
    cross = cross.simplified();

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 21, 24));
    p.drawPath(cross.translated(1.5, 2));
    QLinearGradient g(c - QPointF(30, 30), c + QPointF(30, 30));
    g.setColorAt(0, QColor(72, 75, 82));
    g.setColorAt(1, QColor(30, 32, 36));
    p.setBrush(g);
    p.setPen(QPen(QColor(18, 19, 22), 1));
    p.drawPath(cross);

    // Arrows pressed into each arm, and a dimple in the middle.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(26, 27, 31));
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(c);
        p.rotate(90 * i);
        QPainterPath arrow;
        arrow.moveTo(0, -26);
        arrow.lineTo(4, -20);
        arrow.lineTo(-4, -20);
        arrow.closeSubpath();
        p.drawPath(arrow);
        p.restore();
    }
    QRadialGradient dimple(c + QPointF(1, 1), 6);
    dimple.setColorAt(0, QColor(34, 36, 40));
    dimple.setColorAt(1, QColor(48, 50, 56));
    p.setBrush(dimple);
    p.drawEllipse(c, 5, 5);
}

void drawButton(QPainter &p, QPointF c, qreal r, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(18, 19, 22));
    p.drawEllipse(c + QPointF(1.2, 1.8), r, r);
    QRadialGradient g(c - QPointF(r * 0.4, r * 0.5), r * 1.5);
    g.setColorAt(0, tint.lighter(150));
    g.setColorAt(0.6, tint);
    g.setColorAt(1, tint.darker(170));
    p.setBrush(g);
    p.setPen(QPen(QColor(18, 19, 22), 1));
    p.drawEllipse(c, r, r);
}

void drawFaceButtons(QPainter &p, QPointF c)
{
    drawWell(p, c, 42);
    const qreal d = 21;
    drawButton(p, c + QPointF(0, -d), 10, QColor(60, 96, 160));
    drawButton(p, c + QPointF(d, 0), 10, QColor(160, 62, 62));
    drawButton(p, c + QPointF(0, d), 10, QColor(60, 140, 84));
    drawButton(p, c + QPointF(-d, 0), 10, QColor(170, 140, 50));
}

void drawGrille(QPainter &p, QPointF c)
{
    // Holes on a hexagonal grid, cut off to a circle.
    p.setPen(Qt::NoPen);
    for (int row = -4; row <= 4; ++row) {
        for (int col = -5; col <= 5; ++col) {
            const QPointF at = c + QPointF(col * 6 + (row % 2 ? 3 : 0), row * 5.2);
            if (QLineF(c, at).length() > 22)
                continue;
            p.setBrush(QColor(110, 114, 124));
            p.drawEllipse(at + QPointF(0.6, 0.8), 1.5, 1.5);
            p.setBrush(QColor(20, 21, 24));
            p.drawEllipse(at, 1.5, 1.5);
        }
    }
}

void drawPill(QPainter &p, QPointF c, const QString &label)
{
    const QRectF r(c.x() - 13, c.y() - 4, 26, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 42, 47));
    p.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 6, 6);
    QLinearGradient g(0, r.top(), 0, r.bottom());
    g.setColorAt(0, QColor(92, 96, 106));
    g.setColorAt(1, QColor(38, 40, 45));
    p.setBrush(g);
    p.drawRoundedRect(r, 4, 4);

    p.setFont(pixelFont(7, true, 0.6));
    p.setPen(QColor(150, 155, 166));
    p.drawText(QRectF(c.x() - 30, c.y() + 6, 60, 10), Qt::AlignCenter, label);
}

void drawStatusBar(QPainter &p, const QRect &bar)
{
    QLinearGradient g(0, bar.top(), 0, bar.bottom());
    g.setColorAt(0, QColor(22, 42, 78));
    g.setColorAt(1, QColor(10, 26, 54));
    p.fillRect(bar, g);
    p.fillRect(QRect(bar.left(), bar.bottom(), bar.width(), 1), QColor(0, 70, 150));

    p.setFont(pixelFont(9, true));
    p.setPen(QColor(200, 214, 230));
    p.drawText(bar.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, "VIDEO");
    p.drawText(bar.adjusted(0, 0, -26, 0), Qt::AlignVCenter | Qt::AlignRight, "12:00");

    // Battery, three quarters full.
    const QRectF battery(bar.right() - 20.5, bar.top() + 4.5, 13, 7);
    p.setPen(QColor(200, 214, 230));
    p.setBrush(Qt::NoBrush);
    p.drawRect(battery);
    p.fillRect(QRectF(battery.right() + 0.5, battery.top() + 2, 1.5, 3), QColor(200, 214, 230));
    p.fillRect(QRectF(battery.left() + 1.5, battery.top() + 1.5, 8, 4), QColor(90, 210, 110));
}

void drawScreen(QPainter &p)
{
    // Dark glass front around the display, sunk into the shell.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(112, 116, 126));
    p.drawRoundedRect(QRectF(Glass).adjusted(-1, -1, 2, 2), 12, 12);
    p.setBrush(QColor(26, 28, 32));
    p.drawRoundedRect(QRectF(Glass).adjusted(-2, -2, 0, 0), 12, 12);
    QLinearGradient glass(Glass.topLeft(), Glass.bottomRight());
    glass.setColorAt(0, QColor(46, 49, 56));
    glass.setColorAt(1, QColor(20, 21, 25));
    p.setBrush(glass);
    p.drawRoundedRect(QRectF(Glass).adjusted(0, 0, 1, 1), 10, 10);

    p.setFont(pixelFont(13, true, 4));
    p.setPen(QColor(168, 174, 186));
    p.drawText(QRectF(Glass.left(), Glass.top() + 6, Glass.width(), 20), Qt::AlignCenter, "VEXOR");

    p.setFont(pixelFont(7, false, 1.2));
    p.setPen(QColor(120, 125, 136));
    p.drawText(QRectF(Glass.left(), Lcd.bottom() + 8, Glass.width() - 14, 10),
               Qt::AlignRight | Qt::AlignVCenter, "VIDEO PLAYER");

    // Power light.
    QRadialGradient led(QPointF(Glass.left() + 16, Lcd.bottom() + 13), 4);
    led.setColorAt(0, QColor(150, 230, 120));
    led.setColorAt(1, QColor(30, 110, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(led);
    p.drawEllipse(QPointF(Glass.left() + 16, Lcd.bottom() + 13), 2.5, 2.5);

    p.fillRect(Lcd.adjusted(-1, -1, 1, 1), QColor(6, 8, 12));
    drawStatusBar(p, QRect(Lcd.left(), Lcd.top(), Lcd.width(), MenuArea.top() - Lcd.top()));
    p.fillRect(MenuArea, ScreenBlue);
    const QRect footer(Lcd.left(), MenuArea.bottom() + 1, Lcd.width(),
                       Lcd.bottom() - MenuArea.bottom());
    p.fillRect(footer, QColor(10, 26, 54));
}

QString scaledName(const QString &file, int scale);

// The window draws the icon controls over the background; putting the same
// pictures, clipped the same way, into the background makes them match.
void placeIcons(QPainter &p, const QString &dir, int scale)
{
    for (const IconPlace &place : Places) {
        QImage icon(dir + "/" + scaledName(place.file, scale));
        icon.setDevicePixelRatio(scale);
        p.drawImage(place.pos, icon, QRect(QPoint(0, 0), place.control * scale));
    }
}

// Where the silhouette lies, as an all-or-nothing mask.
QImage silhouetteMask(QSize size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter m(&mask);
    m.setPen(Qt::NoPen);
    m.setBrush(Qt::white);
    m.drawPath(silhouette());
    return mask;
}

// Anything outside the mask becomes pure white, and nothing inside it may be
// light enough to read as a hole or a halo.
void keyOutside(QImage &image, const QImage &mask)
{
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *inside = mask.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (!inside[x]) {
                line[x] = Surround.rgb();
                continue;
            }
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            if (qMin(r, qMin(g, b)) > 230) {
                const int cut = qMin(r, qMin(g, b)) - 230;
                line[x] = qRgb(r - cut, g - cut, b - cut);
            }
        }
    }
}

// Paints every pixel the mask covers in one colour.
void fillMask(QImage &image, const QImage &mask, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const uchar *inside = mask.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (inside[x])
                line[x] = colour.rgb();
        }
    }
}

QImage drawBackground(const QString &dir, int scale)
{
    // The large picture keeps the outline of the normal one, each pixel of
    // it doubled, so one window shape fits both; the outline's colour fills
    // what the finer curves leave open inside it.
    const QSize size(466, 274);
    const QImage inside =
        silhouetteMask(size).scaled(size * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage image = canvas(size, Surround, scale);
    fillMask(image, inside, Outline);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    drawShoulders(p);
    drawBody(p);
    drawScreen(p);
    placeIcons(p, dir, scale);
    drawDpad(p, QPointF(52, 104));
    drawFaceButtons(p, QPointF(414, 104));
    drawGrille(p, QPointF(52, 204));
    drawGrille(p, QPointF(414, 204));
    drawPill(p, QPointF(210, 250), "SELECT");
    drawPill(p, QPointF(256, 250), "START");
    p.end();
    keyOutside(image, inside);
    return image;
}

QImage drawClose()
{
    // The black field is the key colour saveWindowPictures() gives for this
    // picture: it becomes transparent in the file.
    QImage image = blank(10, 11, Qt::black);
    const QRgb cyan = qRgb(0, 255, 255);
    for (int i = 0; i < 9; ++i) {
        for (int t = 0; t < 2; ++t) {
            const int x = qMin(i + t, 9);
            image.setPixel(x, i + 1, cyan);
            image.setPixel(9 - x, i + 1, cyan);
        }
    }
    return image;
}

bool save(const QImage &image, const QString &path)
{
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "drawassets: cannot write %s\n", qPrintable(path));
    return false;
}

// The icon the desktop shows for the installed program, at the sizes of the
// hicolor theme and as the scalable SVG, laid out as the theme is; the
// install gives each file the component id for its name. The large sizes are
// painted from the icon's shapes, never rescaled from pixels, so they stay
// sharp; the small ones are drawn for their size.
bool saveThemeIcons(const QString &dir)
{
    const auto folder = [&dir](const QString &size) {
        const QString path = QString("%1/hicolor/%2/apps").arg(dir, size);
        if (!QDir().mkpath(path))
            std::fprintf(stderr, "drawassets: cannot make %s\n", qPrintable(path));
        return path;
    };
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage image = AppIcon::draw(size);
        if (image.isNull()) {
            std::fprintf(stderr,
                         "drawassets: the %d-pixel drawing has a row of the wrong length or an "
                         "unknown letter\n",
                         size);
            return false;
        }
        if (!save(image, folder(QString("%1x%1").arg(size)) + "/app-icon.png"))
            return false;
    }
    QFile svg(folder("scalable") + "/app-icon.svg");
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || svg.write(AppIcon::svg().toUtf8()) < 0) {
        std::fprintf(stderr, "drawassets: cannot write %s\n", qPrintable(svg.fileName()));
        return false;
    }
    return true;
}

// "name.png" for the normal size, "name@2x.png" for the double one: the
// names Qt looks for when a screen is scaled.
QString scaledName(const QString &file, int scale)
{
    if (scale == 1)
        return file;
    return QString(file).replace(".png", QString("@%1x.png").arg(scale));
}

// Every pixel of the key colour becomes fully transparent. A picture left
// with no transparent pixel stays without an alpha channel.
QImage bakeTransparency(const QImage &image, QRgb key)
{
    QImage baked = image.convertToFormat(QImage::Format_ARGB32);
    bool holes = false;
    for (int y = 0; y < baked.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(baked.scanLine(y));
        for (int x = 0; x < baked.width(); ++x) {
            if ((line[x] & RGB_MASK) == (key & RGB_MASK)) {
                line[x] = qRgba(0, 0, 0, 0);
                holes = true;
            }
        }
    }
    return holes ? baked : baked.convertToFormat(QImage::Format_RGB32);
}

// One picture of the main window at its normal and its double size, its
// key colour baked in as transparency and its shape stored as the text
// "Shape"; the double one shares the normal one's outline.
bool saveWindowPicture(const QString &dir, const QString &file,
                       const std::function<QImage(int)> &draw, QRgb key)
{
    QImage normal = bakeTransparency(draw(1), key);
    normal.setText("Shape", shapeToText(opaqueShape(normal)));
    QImage twice = bakeTransparency(draw(2), key);
    twice.setText("Shape", shapeToText(opaqueShape(twice)));
    return save(normal, dir + "/" + file) && save(twice, dir + "/" + scaledName(file, 2));
}

QImage drawCloseAt(int scale)
{
    // Pixel art: the double size doubles every pixel.
    const QImage cross = drawClose();
    return cross.scaled(cross.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool saveWindowPictures(const QString &dir)
{
    // The icons go first: the background is built from them.
    return saveWindowPicture(dir, "folder.png", drawFolder, Surround.rgb())
           && saveWindowPicture(dir, "tools.png", drawTools, Surround.rgb())
           && saveWindowPicture(dir, "camera.png", drawCamera, Surround.rgb())
           && saveWindowPicture(
               dir, "background.png", [&dir](int scale) { return drawBackground(dir, scale); },
               Surround.rgb())
           && saveWindowPicture(dir, "close.png", drawCloseAt, qRgb(0, 0, 0));
}

}  // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);  // text needs the font database
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawassets <output folder>\n");
        return 2;
    }
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

    const bool ok = saveWindowPictures(dir) && save(AppIcon::draw(32), dir + "/icon.png")
                    && saveThemeIcons(dir);
    return ok ? 0 : 1;
}
