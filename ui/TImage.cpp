// SPDX-License-Identifier: GPL-3.0-or-later
#include "TImage.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include "ColourKey.h"
#include "PictureShape.h"
#include "TImageAccessible.h"

TImage::TImage(QWidget *parent)
    : QWidget(parent)
{
    // Pictures may be smaller than the control; the rest shows what lies beneath.
    setAttribute(Qt::WA_TranslucentBackground);
    // Before anyone can ask for this control's interface, which Qt then keeps.
    TImageAccessible::install();
}

void TImage::setPictureFile(const QString &file)
{
    m_file = file;
    // Qt adds the file's @2x version when a screen is scaled.
    m_picture = QIcon(file);
    updateShape();
}

void TImage::setTransparent(bool transparent)
{
    m_transparent = transparent;
    updateShape();
}

// Pictures that carry transparency carry their shape too, read here without
// decoding a pixel; only a picture without either is worked out from its pixels.
void TImage::updateShape()
{
    if (m_file.isEmpty())
        return;
    QImageReader reader(m_file);
    m_size = reader.size();
    const bool alpha =
        QImage::toPixelFormat(reader.imageFormat()).alphaUsage() == QPixelFormat::UsesAlpha;
    m_keyed = m_transparent && !alpha;
    m_shape = m_keyed ? QRegion() : shapeFromText(reader.text(QStringLiteral("Shape")));
    if (m_shape.isEmpty() && !m_size.isEmpty()) {
        const QImage picture(m_file);
        m_shape = m_keyed ? colourKeyShape(picture, keyColour(picture)) : opaqueShape(picture);
    }
    update();
}

QColor TImage::keyColour(const QImage &picture)
{
    return picture.pixelColor(0, picture.height() - 1);
}

QPixmap TImage::shownPicture(qreal devicePixelRatio) const
{
    const QPixmap shown = m_picture.pixmap(m_size, devicePixelRatio);
    return m_keyed ? withoutColour(shown, keyColour(shown.toImage())) : shown;
}

void TImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, shownPicture(devicePixelRatioF()));
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    const QPoint at = event->position().toPoint();
    emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TImage::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit mouseMove(event->modifiers(), at.x(), at.y());
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const bool leftClick = event->button() == Qt::LeftButton && m_leftPressed;
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    emit mouseUp(event->button(), event->modifiers(), at.x(), at.y());
    if (leftClick && rect().contains(at))
        emit clicked();
}

// Qt hands a double-click over as press, release, double-click, release, and
// by default takes the double-click for one more press, which would make it
// two clicks. The second press still goes down, so a drag may start with it.
void TImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}
