// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef STRESSDRIVER_H
#define STRESSDRIVER_H

#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>

#include "ExpectedJob.h"
#include "Pointer.h"
#include "Watchdog.h"

class QAbstractButton;
class RecordingLauncher;
class TForm1;
class TForm2;

// A random user of both windows: presses, moves, releases and clicks
// anywhere over them, answers the dialogs they open, and takes the encoder
// away and back now and then. Keeps its own account of what the clicks
// chose and compares the program with it after every gesture.
class StressDriver : public QObject
{
    Q_OBJECT

public:
    struct Setup
    {
        TForm1 *mainWindow;
        TForm2 *settings;
        RecordingLauncher *launcher;
        QString workFolder;    // where the fake encoder lies
        QString recordFolder;  // where it would leave its record
        QStringList videos;    // files the file dialog may pick
    };

    StressDriver(const Setup &setup, quint32 seed);

    // Plays this many gestures, or fewer once the program and the account differ.
    void run(int gestures);
    QString failure() const { return m_failure; }
    QString summary() const;

    // What the run did, by kind.
    struct Done
    {
        int drags;
        int settingsShown;
        int filesChosen;
        int conversions;
        int messages;
    };
    Done done() const;

private:
    enum class Dialog { None, Settings, OpenFile, Message };

    // Gestures over the main window while nothing is modal.
    void gesture();
    void wander();
    void clickControl();
    void dragPicture();
    void strayEvent();
    void toggleEncoder();

    // The settings dialog's showing, and the other dialogs' answers; each
    // runs inside the dialog's own event loop.
    void answer(Dialog dialog);
    void useSettings();
    void settingsAction();
    void answerOpenFile();
    void answerMessage();
    void eventsOnBlockedMainWindow();

    // One pointer or key event each, with what it does to the account.
    void moveTo(QPoint global);
    void press(Qt::MouseButton button);
    void release();
    void escape();

    QWindow *windowAt(QPoint global) const;
    QWidget *controlAt(QWindow *window, QPoint global) const;
    bool takesClickAt(QWidget *control, QPoint global) const;
    bool blocked(QWindow *window) const;
    QPoint pointIn(QWidget *control);
    QPoint aimAt(QAbstractButton *button);
    Qt::MouseButton randomButton(int leftPercent);
    bool chance(int percent);
    int between(int low, int high);

    bool check(bool condition, const QString &what);
    void compare(const char *when);
    void giveUp();

    TForm1 *m_mainWindow;
    TForm2 *m_settings;
    RecordingLauncher *m_launcher;
    QString m_workFolder;
    QString m_recordFolder;
    QStringList m_videos;
    QWindow *m_mainHandle;

    QRandomGenerator m_random;
    quint32 m_seed;

    Pointer m_pointer;
    Watchdog m_watchdog;
    ExpectedJob m_expected;
    Dialog m_dialog = Dialog::None;
    bool m_encoderPresent = true;

    // The control the held button went down on, null when it went to none
    // of ours or the window was blocked by a dialog.
    QWidget *m_pressed = nullptr;
    QPoint m_pressedAt;
    bool m_dragging = false;
    QPoint m_dragAnchor;  // the pointer's place in the main window when the drag began

    QString m_failure;
    int m_gesture = 0;
    int m_keys = 0;
    int m_drags = 0;
    int m_settingsShown = 0;
    int m_filesChosen = 0;
    int m_fileDialogs = 0;
    int m_messages = 0;
    QElapsedTimer m_clock;
};

#endif
