#include "ModalGuard.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

namespace {

// Often enough that a failure comes soon after the patience runs out, seldom
// enough to cost nothing.
constexpr int LookEveryMs = 50;

}  // namespace

ModalGuard::ModalGuard(int patienceMs, QObject *parent)
    : QObject(parent)
    , m_patienceMs(patienceMs)
{
    connect(&m_poll, &QTimer::timeout, this, &ModalGuard::look);
    m_poll.start(LookEveryMs);
}

QString ModalGuard::describe(const QWidget &widget)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(widget.metaObject()->className()), widget.windowTitle());
}

void ModalGuard::look()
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
    // Rejected, as Escape would: the dialog's exec() returns and the test
    // goes on to its end.
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->close();
    if (modal->isVisible())
        modal->hide();
}
