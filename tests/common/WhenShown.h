// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WHENSHOWN_H
#define WHENSHOWN_H

#include <QApplication>
#include <QTimer>

// Answers the next modal dialog of the kind once it is up, however late it
// comes: from a press dealt with away from the window's thread, say. The
// dialog runs its own event loop, so the answer has to come from a timer,
// which goes with owner if no such dialog came.
template<typename Dialog, typename Answer> void whenShownSoon(QObject *owner, Answer answer)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start(5);
}

#endif
