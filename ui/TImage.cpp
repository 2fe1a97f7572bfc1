#include "TImage.h"

#include <QMouseEvent>
#include <QPainter>

#include "ColourKey.h"

TImage::TImage(QWidget *parent)
    : QWidget(parent)
{
    // Pictures may be smaller than the control; the rest shows what lies beneath.
    setAttribute(Qt::WA_TranslucentBackground);
}

void TImage::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    updateShown();
}

void TImage::setTransparent(bool transparent)
{
    m_transparent = transparent;
    updateShown();
}

void TImage::updateShown()
{
    m_shown = m_picture;
    if (m_transparent && !m_picture.isNull()) {
        const QColor key = m_picture.toImage().pixelColor(0, m_picture.height() - 1);
        m_shown = withoutColour(m_picture, key);
    }
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_shown);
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
