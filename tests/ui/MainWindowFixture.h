// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a test of it starts, in two steps so that a test can
// put files into the start-up folder before the window is made there:
//
//     QVERIFY(m_window.enter());   // in init()
//     ...                          // an encoder or a video in the folder
//     QVERIFY(m_window.show());
//     ...
//     m_window.close();            // in cleanup()
//
// Written in the header, as ModalGuard.h is, for the tests that show the
// window to take in without a library of their own.
#ifndef MAINWINDOWFIXTURE_H
#define MAINWINDOWFIXTURE_H

#include <QDir>
#include <QFutureWatcherBase>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "ConversionJob.h"
#include "RecordingLauncher.h"
#include "Unit1.h"

// A fresh job, a start-up folder of the test's own, the main window made in
// it and shown, and the commands it hands over kept instead of started.
class MainWindowFixture
{
public:
    // Forgets the last test's job and makes a new start-up folder the
    // current one, as the program is started in its folder. False where the
    // folder cannot be made or entered, for the caller's QVERIFY.
    bool enter()
    {
        Job() = ConversionJob{};
        m_work = std::make_unique<QTemporaryDir>();
        return m_work->isValid() && QDir::setCurrent(m_work->path());
    }

    // Makes the window in that folder, hands its commands to the recording
    // launcher and shows it. False where it never came up on the screen.
    bool show()
    {
        m_form = new TForm1;
        m_form->setLauncher(&m_launcher);
        m_form->show();
        return QTest::qWaitForWindowExposed(m_form);
    }

    // Deletes the window, and the settings dialog it owns, and forgets the
    // commands it handed over.
    void close()
    {
        delete m_form;
        m_form = nullptr;
        m_launcher.commands.clear();
    }

    // The window shown; null before show() and after close().
    TForm1 *form() const { return m_form; }

    // The start-up folder of this test.
    const QTemporaryDir &work() const { return *m_work; }

    // What the window handed over to be started.
    RecordingLauncher &launcher() { return m_launcher; }

    // Convert Video's presses whose launch has not been dealt with yet: each
    // is watched from the window until it ends.
    int launchesUnderWay() const
    {
        return int(m_form->findChildren<QFutureWatcherBase *>().size());
    }

private:
    std::unique_ptr<QTemporaryDir> m_work;
    TForm1 *m_form = nullptr;
    RecordingLauncher m_launcher;
};

#endif
