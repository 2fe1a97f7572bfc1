// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppIcon.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>

namespace {

// Produces one icon by two routes that share these colours. draw() looks for a letter drawing of
// the exact size and has fromLetters() turn it into pixels through palette(); for other sizes it
// scales a painter and calls paint(). Both paint() and svg() walk the list from shapes() in order,
// so a change to that list reaches the painted sizes and the SVG together. The letter drawings
// don't follow it and have to be edited by hand.
const QColor Outline(22, 23, 26);
const QColor ShellTop(116, 120, 130);
const QColor ShellBottom(52, 54, 60);
const QColor ShoulderTop(96, 100, 110);
const QColor ShoulderBottom(60, 63, 70);
const QColor Bezel(22, 23, 27);
const QColor StatusBar(10, 26, 54);
const QColor ScreenBlue(0, 128, 255);
const QColor IconLight(222, 226, 232);
const QColor Pad(24, 25, 28);
const QColor Blue(70, 110, 190);
const QColor Red(190, 70, 70);
const QColor Green(70, 160, 95);
const QColor Yellow(200, 165, 60);

// What each letter of a hand drawing stands for; '.' is see-through.
const QHash<char, QColor> &palette()
{
    // Built on the first call and then kept, so iterators from separate calls belong to the same
    // hash and may be compared. The letters h, s, d and u carry their own colour values: a change
    // to ShellTop or ShoulderTop doesn't reach them.
    static const QHash<char, QColor> colours{
        {'#', Outline},
        {'h', QColor(116, 120, 130)},
        {'s', QColor(88, 92, 101)},
        {'d', QColor(64, 67, 74)},
        {'u', QColor(84, 88, 97)},
        {'k', Bezel},
        {'n', StatusBar},
        {'b', ScreenBlue},
        {'w', IconLight},
        {'x', Pad},
        {'B', Blue},
        {'R', Red},
        {'G', Green},
        {'Y', Yellow},
    };
    return colours;
}

// The small sizes, a pixel to a letter. The shapes scaled down would put
// edges between pixels and blur the handheld into a grey blob; these keep
// its outline, the shoulder buttons, the blue screen and the pads crisp,
// and fill most of the square as the large sizes do.
const char *const Drawn16[] = {
    "................", "................", "..####....####..", ".##############.",
    "#hhhhnnnnnnhhhh#", "#hhhhbbbbbbhhhh#", "#ssssbbbbbbssss#", "#ssxsbbbbbbsBss#",
    "#sxxxbbbbbbYsRs#", "#ssxsbbbbbbsGss#", "#ddddbbbbbbdddd#", "#ddddbbbbbbdddd#",
    "#dddddddddddddd#", ".##############.", "................", "................",
};

const char *const Drawn22[] = {
    "......................", "......................", "...#####......#####...",
    "...#uuu#......#uuu#...", "..##################..", ".#hhhhhhhhhhhhhhhhhh#.",
    "#hhhhhkkkkkkkkkkhhhhh#", "#hhhhhnnnnnnnnnnhhhhh#", "#sssssbbbbbbbbbbsssss#",
    "#sssssbbbbbbbbbbsssss#", "#sssssbbbbbbbbbbsssss#", "#ssxssbwwbwwbwwbssBss#",
    "#sxxxsbwwbwwbwwbsYsRs#", "#ssxssbwwbwwbwwbssGss#", "#dddddbbbbbbbbbbddddd#",
    "#dddddbbbbbbbbbbddddd#", "#dddddbbbbbbbbbbddddd#", "#dddddbbbbbbbbbbddddd#",
    "#dddddkkkkkkkkkkddddd#", ".#dddddddddddddddddd#.", "..##################..",
    "......................",
};

const char *const Drawn24[] = {
    "........................", "........................", "........................",
    "...######......######...", "...#uuuu#......#uuuu#...", "..####################..",
    ".#hhhhhhhhhhhhhhhhhhhh#.", "#hhhhhkkkkkkkkkkkkhhhhh#", "#hhhhhknnnnnnnnnnkhhhhh#",
    "#ssssskbbbbbbbbbbksssss#", "#ssssskbbbbbbbbbbksssss#", "#ssssskbbbbbbbbbbksssss#",
    "#ssxsskbwwbwwbwwbkssBss#", "#sxxxskbwwbwwbwwbksYsRs#", "#ssxsskbwwbwwbwwbkssGss#",
    "#dddddkbbbbbbbbbbkddddd#", "#dddddkbbbbbbbbbbkddddd#", "#dddddkbbbbbbbbbbkddddd#",
    "#dddddkbbbbbbbbbbkddddd#", "#dddddkkkkkkkkkkkkddddd#", ".#dddddddddddddddddddd#.",
    "..####################..", "........................", "........................",
};

// The row count isn't kept here or checked later: fromLetters() reads rows[0] to rows[size - 1],
// so each table needs at least `size` strings.
struct Drawing
{
    int size;
    const char *const *rows;
};
// Both draw() and handDrawnSizes() read this table, so an entry added here is picked up by both.
const Drawing Drawings[] = {{16, Drawn16}, {22, Drawn22}, {24, Drawn24}};

// A hand drawing as a picture; a null picture when a row has the wrong
// length or a letter the palette lacks, so a slip in the drawing shows.
QImage fromLetters(int size, const char *const *rows)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the loop skips '.', so the see-through parts come
    // from this fill.
    image.fill(Qt::transparent);
    for (int y = 0; y < size; ++y) {
        const QByteArray row(rows[y]);
        // Checked before any letter is read, which keeps row[x] below within the row.
        if (row.size() != size)
            return QImage();
        for (int x = 0; x < size; ++x) {
            if (row[x] == '.')
                continue;
            const auto colour = palette().constFind(row[x]);
            if (colour == palette().constEnd())
                return QImage();
            image.setPixelColor(x, y, *colour);
        }
    }
    return image;
}

QString number(qreal value)
{
    // Six significant digits hide floating-point noise, so a centre computed as about 29.3 is
    // written as 29.3. QString::number ignores the locale, so the decimal mark is a point, as SVG
    // needs.
    return QString::number(value, 'g', 6);
}

// Gives #rrggbb and drops the alpha, so svg() tests a stroke's alpha itself before it calls this.
QString hex(const QColor &colour)
{
    return colour.name(QColor::HexRgb);
}

}  // namespace

namespace AppIcon {

QList<Shape> shapes()
{
    using S = Shape;
    // Later entries cover earlier ones, so the order matters. Outlined shapes sit on half units
    // because the pen reaches half a unit to each side: the body runs from 0.5 to 31.5 and its
    // outline fills 0 to 32 exactly. Entries that name no stroke get the transparent default.
    QList<Shape> list{
        // Shoulder buttons, their lower half behind the body.
        {S::Rounded, QRectF(4.5, 2.5, 9, 6), 2, ShoulderTop, ShoulderBottom, Outline},
        {S::Rounded, QRectF(18.5, 2.5, 9, 6), 2, ShoulderTop, ShoulderBottom, Outline},
        {S::Rounded, QRectF(0.5, 5.5, 31, 23), 6, ShellTop, ShellBottom, Outline},
        // The screen in its dark glass, a status bar above the three icons.
        {S::Rounded, QRectF(9, 8, 14, 18), 1, Bezel, Bezel},
        {S::Rounded, QRectF(10, 9, 12, 3), 0, StatusBar, StatusBar},
        {S::Rounded, QRectF(10, 12, 12, 13), 0, ScreenBlue, ScreenBlue},
        {S::Rounded, QRectF(11, 16, 2, 3), 0, IconLight, IconLight},
        {S::Rounded, QRectF(15, 16, 2, 3), 0, IconLight, IconLight},
        {S::Rounded, QRectF(19, 16, 2, 3), 0, IconLight, IconLight},
        // The cross pad, left of the screen.
        {S::Rounded, QRectF(2, 16, 6, 2), 0, Pad, Pad},
        {S::Rounded, QRectF(4, 14, 2, 6), 0, Pad, Pad},
    };
    // The four buttons right of it, round a point level with the pad.
    const struct
    {
        // Centres lie 2.3 units from (27, 17), for example 27 + 2.3 = 29.3 for the red one. The
        // cross pad is centred on (5, 17), hence the same height.
        QPointF at;
        QColor tint;
    } buttons[] = {
        {{27, 14.7}, Blue},
        {{29.3, 17}, Red},
        {{27, 19.3}, Green},
        {{24.7, 17}, Yellow},
    };
    for (const auto &b : buttons)
        list.append(
            {S::Ellipse, QRectF(b.at - QPointF(1.2, 1.2), QSizeF(2.4, 2.4)), 0, b.tint, b.tint});
    return list;
}

// Expects a painter already scaled to 32 units, and leaves its brush, pen and render hint changed.
void paint(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    for (const Shape &shape : shapes()) {
        if (shape.top == shape.bottom) {
            p.setBrush(shape.top);
        } else {
            // From the shape's top edge to its bottom edge, as the SVG's
            // gradients run over their shape's box.
            QLinearGradient fill(0, 0, 0, 1);
            // Makes the 0 to 1 above mean the box of whichever shape is being filled, so the same
            // gradient line serves them all.
            fill.setCoordinateMode(QGradient::ObjectBoundingMode);
            fill.setColorAt(0, shape.top);
            fill.setColorAt(1, shape.bottom);
            p.setBrush(fill);
        }
        // The width is in icon units and grows with the painter's scale: 1 unit becomes 8 pixels
        // at size 256.
        p.setPen(shape.stroke.alpha() ? QPen(shape.stroke, 1) : QPen(Qt::NoPen));
        if (shape.kind == Shape::Ellipse)
            p.drawEllipse(shape.rect);
        else
            p.drawRoundedRect(shape.rect, shape.radius, shape.radius);
    }
}

QString svg()
{
    QStringList defs;
    QStringList body;
    for (const Shape &shape : shapes()) {
        QString fill = hex(shape.top);
        if (shape.top != shape.bottom) {
            // Taken before the new entry is added, so ids count up from shade0 and stay unique.
            const QString id = QString("shade%1").arg(defs.size());
            defs << QString("    <linearGradient id=\"%1\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                            "<stop offset=\"0\" stop-color=\"%2\"/><stop offset=\"1\" "
                            "stop-color=\"%3\"/>"
                            "</linearGradient>")
                        .arg(id, hex(shape.top), hex(shape.bottom));
            fill = QString("url(#%1)").arg(id);
        }
        QString paint = QString("fill=\"%1\"").arg(fill);
        // Without a stroke attribute SVG draws no outline, which matches the NoPen case in
        // paint().
        if (shape.stroke.alpha())
            paint += QString(" stroke=\"%1\" stroke-width=\"1\"").arg(hex(shape.stroke));
        const QRectF r = shape.rect;
        if (shape.kind == Shape::Ellipse) {
            body << QString("  <ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" %5/>")
                        .arg(number(r.center().x()), number(r.center().y()), number(r.width() / 2),
                             number(r.height() / 2), paint);
        } else {
            // SVG uses rx for ry when ry is absent, so one attribute rounds both ways. The leading
            // space belongs to the attribute, leaving no gap when the radius is 0.
            const QString corner =
                shape.radius > 0 ? QString(" rx=\"%1\"").arg(number(shape.radius)) : QString();
            body << QString("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"%5 %6/>")
                        .arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()),
                             corner, paint);
        }
    }
    // The viewBox maps the 32 units onto the document, so shape coordinates are written unscaled.
    return QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" "
                   "viewBox=\"0 0 32 32\">\n"
                   "  <title>Vexor Video Converter</title>\n"
                   "  <defs>\n%1\n  </defs>\n%2\n</svg>\n")
        .arg(defs.join('\n'), body.join('\n'));
}

QImage draw(int size)
{
    for (const Drawing &drawing : Drawings) {
        // Only an exact match counts. A faulty drawing comes back as a null image instead of
        // falling through to the shapes, so callers should test isNull().
        if (drawing.size == size)
            return fromLetters(size, drawing.rows);
    }
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The divisor is a double on purpose: size 48 gives 1.5, where integer division would give 1.
    p.scale(size / 32.0, size / 32.0);
    paint(p);
    return image;
}

QList<int> handDrawnSizes()
{
    QList<int> sizes;
    for (const Drawing &drawing : Drawings)
        sizes << drawing.size;
    return sizes;
}

}  // namespace AppIcon
