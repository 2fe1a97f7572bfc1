// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef POINTER_H
#define POINTER_H

#include <QPoint>
#include <QPointer>
#include <QWindow>

// A mouse with one button held at most, driven in screen coordinates. Events
// reach windows the way the window system hands them out: a press goes to
// the window under the pointer, and while the button is held every move and
// the release go to that same window, wherever the pointer is.
class Pointer
{
public:
    QPoint position() const { return m_position; }
    Qt::MouseButton heldButton() const { return m_held; }
    // The window that took the press; null when no button is held or the
    // press landed on nothing of ours.
    QWindow *grabber() const { return m_grabber; }
    int events() const { return m_events; }

    // window is the one under the pointer, null for none of ours. While a
    // button is held the pointer stays within the grabbing window, where the
    // test's event functions can reach it.
    void moveTo(QWindow *window, QPoint position);
    void press(QWindow *window, Qt::MouseButton button);
    void release();

private:
    QPoint within(QWindow *window, QPoint position) const;

    QPoint m_position;
    Qt::MouseButton m_held = Qt::NoButton;
    QPointer<QWindow> m_grabber;
    int m_events = 0;
};

#endif
