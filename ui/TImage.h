#ifndef TIMAGE_H
#define TIMAGE_H

#include <QPixmap>
#include <QWidget>

// The picture control every picture of the main window (Image1 to Image5 in
// Unit1) is: draws its picture at natural size from its top-left corner,
// clipped to the control and never stretched, and reports the pointer with
// positions relative to itself.
class TImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QPixmap picture READ picture WRITE setPicture)
    Q_PROPERTY(bool transparent READ isTransparent WRITE setTransparent)

public:
    explicit TImage(QWidget *parent = nullptr);

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);

    // Transparent pictures leave out every pixel of their bottom-left
    // pixel's colour, so what lies beneath shows through.
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent);

    // The picture as the control draws it, transparent parts left out.
    QPixmap shownPicture() const { return m_shown; }

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    // A left press followed by a left release inside the control. Of a
    // double-click only the first press and release are a click: the second
    // press is a double-click, which starts no click of its own.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void updateShown();

    QPixmap m_picture;
    QPixmap m_shown;
    bool m_transparent = false;
    bool m_leftPressed = false;
};

#endif
