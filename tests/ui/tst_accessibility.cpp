// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as accessibility tools see it, read back through Qt's
// accessibility interface, which AT-SPI and UI Automation are served from:
// the three icons and the close cross are buttons, named by what they do
// and what is chosen, and their Press does what a click does, one choice
// after the other.
#include <QtTest>

#include <QAccessible>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>

#include "FakeEncoder.h"
#include "MainWindowFixture.h"
#include "ModalGuard.h"
#include "QuitCounter.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

// What the window's buttons are called, and the folder and video of the
// names: "<work>" the start-up folder, "<video>" the video chosen.
const char *const Buttons[] = {"Image2", "Image3", "Image4", "Image5"};

QAccessibleInterface *accessibleOf(TForm1 &form, const QString &name)
{
    return QAccessible::queryAccessibleInterface(form.findChild<QWidget *>(name));
}

// Each button as a screen reader gets it: "role: name", or what is wrong.
QStringList buttonsRead(TForm1 &form)
{
    QStringList read;
    for (const char *name : Buttons) {
        QAccessibleInterface *accessible = accessibleOf(form, name);
        if (!accessible) {
            read << QStringLiteral("%1: no interface").arg(name);
            continue;
        }
        const QString role = accessible->role() == QAccessible::Button
                                 ? QStringLiteral("button")
                                 : QStringLiteral("role %1").arg(int(accessible->role()));
        read << role + ": " + accessible->text(QAccessible::Name);
    }
    return read;
}

QStringList filledIn(QStringList texts, const QString &work, const QString &video)
{
    return texts.replaceInStrings("<work>", work).replaceInStrings("<video>", video);
}

}  // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buttons_data();
    void buttons();
    void picturesThatOnlyShow();
    void press_data();
    void press();
    void unknownActionDoesNothing();

private:
    MainWindowFixture m_window;  // its start-up folder with an encoder in it
    std::unique_ptr<QTemporaryDir> m_videos;
    std::unique_ptr<QTemporaryDir> m_record;
    std::unique_ptr<FakeEncoder> m_encoder;
    QString m_video;     // holiday.mp4, for Open Video to choose
    ModalGuard m_guard;  // fails and closes a dialog nobody answers
};

void TestAccessibility::init()
{
    QVERIFY(m_window.enter());
    m_videos = std::make_unique<QTemporaryDir>();
    m_record = std::make_unique<QTemporaryDir>();
    m_encoder = std::make_unique<FakeEncoder>(m_window.work().path(), m_record->path());
    m_video = m_videos->filePath("holiday.mp4");
    QVERIFY(QFile(m_video).open(QIODevice::WriteOnly));
    QVERIFY(m_window.show());
}

void TestAccessibility::cleanup()
{
    m_window.close();
}

void TestAccessibility::buttons_data()
{
    // clang-format off
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");  // also its tooltip

    QTest::newRow("Open Video") << "Image2" << "Open Video: no video chosen yet";
    QTest::newRow("Video Settings") << "Image3" << "Video Settings: Very Good Quality";
    QTest::newRow("Convert Video")
        << "Image4" << "Convert Video: choose a video first; it will write <work>/output.avi";
    QTest::newRow("close cross") << "Image5" << "Close";
    // clang-format on
}

// At the start, before anything is chosen.
void TestAccessibility::buttons()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    name.replace("<work>", m_window.work().path());

    QAccessibleInterface *accessible = accessibleOf(*m_window.form(), button);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(m_window.form()->findChild<QWidget *>(button)->toolTip(), name);
    QVERIFY(!accessible->state().invisible);
    QVERIFY(!accessible->state().disabled);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    QVERIFY2(actions->actionNames().contains(QAccessibleActionInterface::pressAction()),
             qPrintable(actions->actionNames().join(", ")));
    // Found among the window's children, as a screen reader walks to it.
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_window.form());
    QVERIFY(window);
    QVERIFY(window->indexOfChild(accessible) >= 0);
}

// The handheld's body and the captions beside the icons are no buttons.
void TestAccessibility::picturesThatOnlyShow()
{
    for (const char *name : {"Image1", "Label1", "Label2", "Label3", "Label4"}) {
        QAccessibleInterface *accessible = accessibleOf(*m_window.form(), name);
        QVERIFY(accessible);
        QVERIFY2(accessible->role() != QAccessible::Button, name);
        QVERIFY2(!accessible->actionInterface()
                     || !accessible->actionInterface()->actionNames().contains(
                         QAccessibleActionInterface::pressAction()),
                 name);
    }
}

void TestAccessibility::press_data()
{
    // clang-format off
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("read");  // the buttons as read once the press is dealt with

    const QString open = "button: Open Video: <video> chosen";
    const QString settings = "button: Video Settings: Very Good Quality";
    const QString convert = "button: Convert Video: writes <work>/output.avi from holiday.mp4, "
                            "Very Good Quality";
    const QString close = "button: Close";
    const QStringList chosen{open, settings, convert, close};
    QTest::newRow("Open Video chooses holiday.mp4") << "Image2" << chosen;
    QTest::newRow("Video Settings chooses Good Video / Average Sound")
        << "Image3" << QStringList{"button: Open Video: no video chosen yet",
                                   "button: Video Settings: Good Video / Average Sound",
                                   "button: Convert Video: choose a video first; it will write "
                                   "<work>/output.avi",
                                   close};
    QTest::newRow("Convert Video starts the encoder") << "Image4" << chosen;
    QTest::newRow("the close cross ends the program") << "Image5" << QStringList{};
    // clang-format on
}

// Press, as a screen reader does it: answered at once, and the click's
// handler runs after, from the event loop.
void TestAccessibility::press()
{
    QFETCH(QString, button);
    QFETCH(QStringList, read);
    read = filledIn(read, m_window.work().path(), m_video);
    if (button == "Image4")
        m_window.form()->chooseVideo(m_video);

    // Answers the dialog the press opens, noting that it came.
    bool dialogCame = false;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            dialogCame = true;
            files->selectFile(m_video);
            static_cast<QDialog *>(files)->accept();
        } else if (auto *settings = qobject_cast<TForm2 *>(modal)) {
            dialogCame = true;
            settings->radioButton(4)->setChecked(true);
            settings->findChild<QPushButton *>("SpeedButton1")->click();
        }
    });
    answer.start(5);

    QAccessibleInterface *accessible = accessibleOf(*m_window.form(), button);
    QVERIFY(accessible && accessible->actionInterface());
    QSignalSpy handled(m_window.form(), &TForm1::convertHandled);
    QuitCounter quits;
    qApp->installEventFilter(&quits);
    const auto pressIt = [&] {
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };

    if (button == "Image5") {
        // Ending the program needs its event loop running; the window's
        // closing would ask once more on its own, as the last one open.
        QApplication::setQuitOnLastWindowClosed(false);
        QTimer::singleShot(0, this, [&] {
            pressIt();
            QVERIFY2(quits.quits == 0, "the press was dealt with before the tool was answered");
        });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        const int status = QCoreApplication::exec();
        QApplication::setQuitOnLastWindowClosed(true);
        qApp->removeEventFilter(&quits);
        QCOMPARE(status, 0);
        QCOMPARE(quits.quits, 1);
        return;
    }
    qApp->removeEventFilter(&quits);

    pressIt();
    QVERIFY2(!dialogCame && m_window.launchesUnderWay() == 0 && handled.isEmpty()
                 && m_window.launcher().count() == 0,
             "the press was dealt with before the tool was answered");
    if (button == "Image4") {
        QTRY_COMPARE(handled.count(), 1);
        QCOMPARE(int(m_window.launcher().count()), 1);
        QVERIFY(!dialogCame);
    } else {
        QTRY_VERIFY(dialogCame);
        QVERIFY(m_window.launcher().commands.empty());
    }
    QTRY_COMPARE(buttonsRead(*m_window.form()), read);
    // What a mouse user sees says the same.
    QCOMPARE(m_window.form()->findChild<QWidget *>("Image2")->toolTip(), read[0].mid(8));
}

// Actions a button does not have change nothing: of them and a Press after
// them, only the Press begins a launch. Presses are dealt with in the order
// they came, so once the one queued after them has run, so have they.
void TestAccessibility::unknownActionDoesNothing()
{
    QAccessibleInterface *accessible = accessibleOf(*m_window.form(), "Image4");
    QVERIFY(accessible && accessible->actionInterface());
    m_window.form()->chooseVideo(m_video);
    QSignalSpy handled(m_window.form(), &TForm1::convertHandled);
    for (const QString &action :
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::showMenuAction(),
          QStringLiteral("Open"), QAccessibleActionInterface::pressAction()})
        accessible->actionInterface()->doAction(action);
    int begun = -1;
    QMetaObject::invokeMethod(
        this, [&] { begun = m_window.launchesUnderWay(); }, Qt::QueuedConnection);
    QTRY_COMPARE(handled.count(), 1);
    QCOMPARE(begun, 1);
    QCOMPARE(int(m_window.launcher().count()), 1);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
