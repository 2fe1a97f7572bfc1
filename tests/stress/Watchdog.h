// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WATCHDOG_H
#define WATCHDOG_H

#include <QObject>
#include <QTimer>

// Notices when the test stops making progress. A dialog nobody answers runs
// an event loop of its own, and timers still fire in it, so the test can
// close what is left open and say where it stood instead of hanging.
class Watchdog : public QObject
{
    Q_OBJECT

public:
    explicit Watchdog(int idleMs, QObject *parent = nullptr);

    // Progress was made: the time starts again.
    void kick();
    void stop();

signals:
    void expired();

private:
    QTimer m_timer;
};

#endif
