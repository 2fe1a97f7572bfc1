// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TIMAGE_H
#define TIMAGE_H

#include <QIcon>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

// The picture control every picture of the main window (Image1 to Image5 in
// Unit1) is: draws its picture at natural size from its top-left corner,
// clipped to the control and never stretched, and reports the pointer with
// positions relative to itself; one that acts on a click is a button. On a
// scaled screen it draws the picture's larger version (name@2x.png beside
// name.png) where there is one.
class TImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString pictureFile READ pictureFile WRITE setPictureFile)
    Q_PROPERTY(bool transparent READ isTransparent WRITE setTransparent)
    Q_PROPERTY(bool button READ isButton WRITE setButton)

public:
    explicit TImage(QWidget *parent = nullptr);

    QString pictureFile() const { return m_file; }
    void setPictureFile(const QString &file);
    // The picture's natural size, in the window's units.
    QSize pictureSize() const { return m_size; }

    // Transparent pictures leave out every pixel of their bottom-left
    // pixel's colour, so what lies beneath shows through. Pictures that
    // carry transparency of their own need nothing more.
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent);

    // A button acts on a click, and accessibility tools see it as one, with
    // a Press that clicks it (TImageAccessible); other pictures only show.
    bool isButton() const { return m_button; }
    void setButton(bool button) { m_button = button; }

    // The picture as the control draws it at a device pixel ratio.
    QPixmap shownPicture(qreal devicePixelRatio = 1.0) const;
    // Where the control shows its picture, in its own coordinates: what of
    // the window it covers and takes the pointer on.
    QRegion pictureShape() const { return m_shape.intersected(rect()); }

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
    void updateShape();
    static QColor keyColour(const QImage &picture);

    QString m_file;
    QIcon m_picture;
    QSize m_size;
    QRegion m_shape;
    bool m_transparent = false;
    bool m_button = false;
    bool m_keyed = false;
    bool m_leftPressed = false;
};

#endif
