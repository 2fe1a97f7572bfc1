// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MODALGUARD_H
#define MODALGUARD_H

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Keeps a UI test from hanging on a modal dialog nobody answers. A dialog
// runs an event loop of its own, so a press that opens one unexpectedly
// never returns to the test, which then waits for ctest's time-out. Timers
// still fire in that loop: the guard looks at the modal widget now and then,
// and one that has stayed up for longer than its patience it records as the
// test's failure, naming it, and closes, so the test ends at once. The
// dialogs a test expects are answered within milliseconds and never seen.
// Written in the header, as WhenShown.h is, for every test that shows
// windows to take in without a library of its own.
class ModalGuard : public QObject
{
public:
    // A few seconds: ample for an answer that comes from a polling timer,
    // also in a sanitizer build on a loaded machine.
    static constexpr int DefaultPatienceMs = 5000;

    // Starts looking at once; for as long as it lives, which for a member
    // of the test object is every test function.
    explicit ModalGuard(int patienceMs = DefaultPatienceMs, QObject *parent = nullptr)
        : QObject(parent)
        , m_patienceMs(patienceMs)
    {
        connect(&m_poll, &QTimer::timeout, this, &ModalGuard::look);
        m_poll.start(LookEveryMs);
    }

    // The modal widgets it had to close, oldest first, each as its class
    // and title.
    const QStringList &closed() const { return m_closed; }

    // A modal widget as a failure names it: its class and its title.
    static QString describe(const QWidget &widget)
    {
        return QStringLiteral("%1 \"%2\"")
            .arg(QString::fromLatin1(widget.metaObject()->className()), widget.windowTitle());
    }

private:
    // Often enough that a failure comes soon after the patience runs out,
    // seldom enough to cost nothing.
    static constexpr int LookEveryMs = 50;

    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal != m_seen) {
            m_seen = modal;
            m_seenFor.start();
            return;
        }
        if (!modal || m_seenFor.elapsed() < m_patienceMs)
            return;

        const QString name = describe(*modal);
        m_closed << name;
        m_seen = nullptr;
        const QString message = QStringLiteral("a modal %1 was left unanswered for %2 ms; closed")
                                    .arg(name)
                                    .arg(m_seenFor.elapsed());
        // Outside a test function (in initTestCase's wake, say) there is no
        // test to fail: said all the same.
        if (QTest::currentTestFunction())
            QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        else
            qWarning("%s", qPrintable(message));
        // Rejected, as Escape would: the dialog's exec() returns and the
        // test goes on to its end.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        if (modal->isVisible())
            modal->hide();
    }

    int m_patienceMs;
    QTimer m_poll;
    QPointer<QWidget> m_seen;  // the modal widget up at the last look
    QElapsedTimer m_seenFor;
    QStringList m_closed;
};

#endif
