// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pointer.h"

#include <QtTest>

// Turns screen positions into window coordinates, sends the mouse events through QTest and counts
// those sent. press() records the button and window, moveTo() and release() then use that window,
// and release() must come before the next press().
void Pointer::moveTo(QWindow *window, QPoint position)
{
    if (m_held != Qt::NoButton) {
        window = m_grabber;
        if (window)
            position = within(window, position);
    }
    // QTest takes a window's own origin for "the middle of the window".
    if (window && window->mapFromGlobal(position).isNull())
        position += QPoint(1, 0);
    m_position = position;
    if (window) {
        QTest::mouseMove(window, window->mapFromGlobal(position));
        ++m_events;
    }
}

void Pointer::press(QWindow *window, Qt::MouseButton button)
{
    Q_ASSERT(m_held == Qt::NoButton);
    m_held = button;
    m_grabber = window;
    if (window) {
        QTest::mousePress(window, button, {}, window->mapFromGlobal(m_position));
        ++m_events;
    }
}

void Pointer::release()
{
    Q_ASSERT(m_held != Qt::NoButton);
    // Copied and cleared before the event goes out: handling the release may open a dialog whose
    // event loop uses this pointer again, and press() asserts that no button is held.
    const Qt::MouseButton button = m_held;
    QWindow *window = m_grabber;
    m_held = Qt::NoButton;
    m_grabber = nullptr;
    if (window) {
        QTest::mouseRelease(window, button, {}, window->mapFromGlobal(m_position));
        ++m_events;
    }
}

// QTest reaches a window only at points inside it.
QPoint Pointer::within(QWindow *window, QPoint position) const
{
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    // right() and bottom() are the last pixels inside: left 10 and width 100 give 109.
    return QPoint(qBound(area.left(), position.x(), area.right()),
                  qBound(area.top(), position.y(), area.bottom()));
}
