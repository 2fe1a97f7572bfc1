#ifndef MODALGUARD_H
#define MODALGUARD_H

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// Keeps a UI test from hanging on a modal dialog nobody answers. A dialog
// runs an event loop of its own, so a press that opens one unexpectedly
// never returns to the test, which then waits for ctest's time-out. Timers
// still fire in that loop: the guard looks at the modal widget now and then,
// and one that has stayed up for longer than its patience it records as the
// test's failure, naming it, and closes, so the test ends at once. The
// dialogs a test expects are answered within milliseconds and never seen.
class ModalGuard : public QObject
{
public:
    // A few seconds: ample for an answer that comes from a polling timer,
    // also in a sanitizer build on a loaded machine.
    static constexpr int DefaultPatienceMs = 5000;

    // Starts looking at once; for as long as it lives, which for a member
    // of the test object is every test function.
    explicit ModalGuard(int patienceMs = DefaultPatienceMs, QObject *parent = nullptr);

    // The modal widgets it had to close, oldest first, each as its class
    // and title.
    const QStringList &closed() const { return m_closed; }

    // A modal widget as a failure names it: its class and its title.
    static QString describe(const QWidget &widget);

private:
    void look();

    int m_patienceMs;
    QTimer m_poll;
    QPointer<QWidget> m_seen;  // the modal widget up at the last look
    QElapsedTimer m_seenFor;
    QStringList m_closed;
};

#endif
