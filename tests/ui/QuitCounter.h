// SPDX-License-Identifier: GPL-3.0-or-later
// Header only, for the tests of the main window to take in as they are.
#ifndef QUITCOUNTER_H
#define QUITCOUNTER_H

#include <QEvent>
#include <QObject>

// Counts the program's requests to end, installed as an event filter on the
// application: each QEvent::Quit it is sent.
class QuitCounter : public QObject
{
public:
    int quits = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Quit)
            ++quits;
        return false;
    }
};

#endif
