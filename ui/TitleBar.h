// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TITLEBAR_H
#define TITLEBAR_H

#include <QWidget>

class QToolButton;

// A title bar drawn inside a window that has none of Qt's: the window's
// title and a close button, and a press anywhere else on it lets the
// compositor move the window. Wayland's Qt draws every title bar with
// minimise and maximise, whatever the window's flags ask for.
class TitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit TitleBar(QWidget *window);

    QToolButton *closeButton() const { return m_close; }

protected:
    // Overwritten for dragging: the compositor moves the window.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QToolButton *m_close;
};

#endif
