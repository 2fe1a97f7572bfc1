// SPDX-License-Identifier: GPL-3.0-or-later
#include "Watchdog.h"

// A single-shot timer, unarmed until the first kick(), emits expired() once when idleMs pass
// without another.
Watchdog::Watchdog(int idleMs, QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(idleMs);
    connect(&m_timer, &QTimer::timeout, this, &Watchdog::expired);
}

void Watchdog::kick()
{
    m_timer.start();
}

void Watchdog::stop()
{
    // Cancels a pending expired(); a later kick() arms it again.
    m_timer.stop();
}
