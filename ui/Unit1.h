// SPDX-License-Identifier: GPL-3.0-or-later
// Unit1: the main window, class TForm1 (object name Form1), laid out in
// Unit1.ui. Project1.cpp, the start-up, creates it; it owns the settings
// dialog (Unit2) as it owns its file dialog. The classic names
// stay; each handler serves one picture of the form:
//   Image1 (background)  Image1MouseDown/Move/Up  drag the window
//   Image2 (folder)      Image2Click              Open Video
//   Image3 (tools)       Image3Click              Video Settings (Unit2)
//   Image4 (camera)      Image4Click              Convert Video
//   Image5 (cyan cross)  Image5Click              close the program
// Label1 to Label3 are the icons' captions, Label4 the banner; none reacts.
// Image2 to Image5 are buttons to accessibility tools, named as their
// tooltips say; their Press runs the same handler as a click.

#ifndef UNIT1_H
#define UNIT1_H

#include <memory>

#include <QPoint>
#include <QThreadPool>
#include <QWidget>

namespace Ui {
class TForm1;
}
class Launcher;
struct LaunchResult;
class TForm2;
class TOpenDialog;

// The main window: a borderless picture of the handheld, moved by dragging
// the picture, with Open Video, Video Settings and Convert Video on its
// screen and a close cross above its corner. Pure white is see-through.
// A video file dropped on it is chosen as Open Video chooses one.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The settings dialog, made right after the first frame, or here if
    // asked for sooner; hidden until Video Settings shows it.
    TForm2 *settingsDialog();
    // Who starts the encoder; the console launcher unless a test says otherwise.
    void setLauncher(Launcher *launcher) { m_launcher = launcher; }
    TOpenDialog *openDialog() const { return OpenDialog1; }
    // Chooses the video as Open Video would, as a drop or the command line does.
    void chooseVideo(const QString &video);

signals:
    // The window's first frame is on the screen; what it did not need can be
    // set up now.
    void firstFrameDrawn();
    // A press of Convert Video has been dealt with: the encoder started, or
    // the user was told why not.
    void convertHandled();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void FormCreate();  // takes the start-up folder as the work folder
    void Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void Image1MouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void Image1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void Image2Click();  // folder: Open Video
    void Image3Click();  // tools: Video Settings
    void Image4Click();  // camera: Convert Video
    void Image5Click();  // cross: close
    void finishStartUp();
    void convertEnded(const LaunchResult &result);

private:
    void connectHandlers();
    void applyShape();
    void describeChoices();

    std::unique_ptr<Ui::TForm1> ui;
    TOpenDialog *OpenDialog1;
    TForm2 *Form2 = nullptr;
    Launcher *m_launcher;
    // Terminals being opened; the window waits for them when it goes.
    QThreadPool m_launches;

    bool m_firstFrameDrawn = false;
    bool m_dragging = false;
    QPoint m_dragOrigin;
};

#endif
