// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "ConversionJob.h"
#include "FakeEncoder.h"
#include "MainWindowFixture.h"
#include "ModalGuard.h"
#include "QualityPresets.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

// The window states a widget went through, in order, as the
// QWindowStateChangeEvents it was sent tell them; seen before the widget's
// own handling of each, which may change the state once more.
class StateLog : public QObject
{
public:
    QList<Qt::WindowStates> states;

    // Whether it went minimised, and came out of it after.
    bool wentMinimised() const { return firstMinimised() < states.size(); }
    bool cameBack() const
    {
        return std::any_of(states.begin() + firstMinimised(), states.end(),
                           [](Qt::WindowStates state) { return !(state & Qt::WindowMinimized); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange)
            states << static_cast<QWidget *>(watched)->windowState();
        return false;
    }

private:
    qsizetype firstMinimised() const
    {
        return std::find_if(states.begin(), states.end(),
                            [](Qt::WindowStates state) { return state & Qt::WindowMinimized; })
               - states.begin();
    }
};

}  // namespace

class TestForm2 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void window();
    void controls_data();
    void controls();
    void showings_data();
    void showings();
    void conversionCarriesTheConfirmedPreset_data();
    void conversionCarriesTheConfirmedPreset();
    void firstConversionCarriesPreset1();
    void minimisingShowsItAgain();

private:
    void showSettings(const QString &actions);
    void act(const QString &action);
    static const QHash<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> &keys();
    void watchComingBack(const StateLog &log);

    MainWindowFixture m_window;  // the main window, which owns the dialog
    TForm1 *m_form1 = nullptr;
    TForm2 *m_form2 = nullptr;
    ModalGuard m_guard;  // fails and closes a dialog nobody answers
};

void TestForm2::init()
{
    QVERIFY(m_window.enter());
    QVERIFY(m_window.show());
    m_form1 = m_window.form();
    m_form2 = m_form1->settingsDialog();
}

void TestForm2::cleanup()
{
    m_window.close();  // and the dialog the window owns
    m_form1 = nullptr;
    m_form2 = nullptr;
}

void TestForm2::window()
{
    QCOMPARE(m_form2->objectName(), QStringLiteral("Form2"));
    QCOMPARE(m_form2->windowTitle(), QStringLiteral("Video Settings"));
    const Qt::WindowFlags flags = m_form2->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    for (Qt::WindowType button : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint,
                                  Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        QVERIFY(!(flags & button));
    QCOMPARE(m_form2->minimumSize(), QSize(512, 200));
    QCOMPARE(m_form2->maximumSize(), QSize(512, 200));
    QCOMPARE(m_form2->pos(), QPoint(253, 150));
    QCOMPARE(m_form2->palette().color(QPalette::Window),
             m_form2->palette().color(QPalette::Button));
    QCOMPARE(m_form2->font(), m_form1->font());
    QVERIFY(m_form2->isHidden());
}

void TestForm2::controls_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // The caption of a button or label, or the title of the group box. Trailing spaces count, as
    // the comparison is exact.
    QTest::addColumn<QString>("text");

    QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(8, 160, 497, 33) << "Use Settings";
    QTest::newRow("RadioGroup1") << "RadioGroup1" << QRect(8, 8, 233, 145) << "Choose a predefined video quality:";
    QTest::newRow("RadioButton1") << "RadioButton1" << QRect(16, 32, 185, 17) << "Very Good Quality ";
    QTest::newRow("RadioButton2") << "RadioButton2" << QRect(16, 56, 177, 17) << "Good Quality ";
    QTest::newRow("RadioButton3") << "RadioButton3" << QRect(16, 80, 177, 17) << "Average Quality";
    QTest::newRow("RadioButton4") << "RadioButton4" << QRect(16, 104, 177, 17) << "Good Video / Average Sound";
    QTest::newRow("RadioButton5") << "RadioButton5" << QRect(16, 128, 177, 17) << "Average Video / Good Sound ";
    // Only the top left corner is used for labels. The 0 width is not compared, since controls()
    // checks a label's size against its size hint.
    QTest::newRow("Label1") << "Label1" << QRect(248, 16, 0, 13) << "Resolution: 320x240";
    QTest::newRow("Label4") << "Label4" << QRect(248, 64, 0, 13) << "Best For: DVD / AVI / x264";
    // clang-format on
}

void TestForm2::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    QWidget *widget = m_form2->findChild<QWidget *>(name);
    QVERIFY(widget);
    // The radio buttons lie over the frame but belong to the dialog, one exclusive set.
    QCOMPARE(widget->parentWidget(), m_form2);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->pos(), geometry.topLeft());
        QCOMPARE(label->size(), label->sizeHint());  // sized to its text
        return;
    }
    QCOMPARE(widget->geometry(), geometry);
    // Push and radio buttons both pass this cast. Whatever is left is taken to be a group box, so
    // a row for another kind of widget needs a branch of its own.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QCOMPARE(button->text(), text);
    else
        QCOMPARE(qobject_cast<QGroupBox *>(widget)->title(), text);
    if (name == "SpeedButton1")
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
}

// Each row is one or more showings of the dialog from the main window,
// separated by "|": a number chooses that preset with the mouse, "use"
// presses Use Settings; from the keyboard, "up" and "down" move the choice,
// "ret" is Return, "enter" the keypad's Enter, "esc" Escape. The job holds
// preset 1's options from the start, as the dialog shows it chosen.
void TestForm2::showings_data()
{
    // clang-format off
    QTest::addColumn<QString>("showings");
    QTest::addColumn<int>("confirmed");  // the preset whose options the job holds
    QTest::addColumn<int>("selected");

    QTest::newRow("first showing: preset 1, its options already the job's") << "esc" << 1 << 1;
    QTest::newRow("use the default") << "use" << 1 << 1;
    QTest::newRow("preset 4, use, and it is still chosen next time") << "4 use | esc" << 4 << 4;
    QTest::newRow("preset 3, then 5, then use") << "3 5 use" << 5 << 5;
    QTest::newRow("a choice then escape keeps the options") << "2 esc" << 1 << 2;
    QTest::newRow("escape after a confirmed preset") << "4 use | 2 esc" << 4 << 2;
    QTest::newRow("choosing the chosen one again") << "1 1 use" << 1 << 1;
    QTest::newRow("keys: down, Return") << "down ret" << 2 << 2;
    QTest::newRow("keys: down thrice, up, keypad Enter") << "down down down up enter" << 3 << 3;
    QTest::newRow("keys: Return at once keeps preset 1") << "ret" << 1 << 1;
    QTest::newRow("keys: down, Escape stores nothing") << "down esc" << 1 << 2;
    QTest::newRow("keys: mouse on 4, up, Return") << "4 up ret" << 3 << 3;
    QTest::newRow("keys: Return, then next showing down, Escape")
        << "down down ret | down esc" << 3 << 4;
    QTest::newRow("keys: keypad Enter after Return, next showing")
        << "down ret | down enter" << 3 << 3;
    // clang-format on
}

void TestForm2::showings()
{
    QFETCH(QString, showings);
    QFETCH(int, confirmed);
    QFETCH(int, selected);

    for (const QString &actions : showings.split('|'))
        showSettings(actions);

    QCOMPARE(QString::fromStdString(Job().EncoderOptions),
             QString::fromStdString(qualityPreset(confirmed).options));
    for (int preset = 1; preset <= PresetCount; ++preset)
        QCOMPARE(m_form2->radioButton(preset)->isChecked(), preset == selected);
    for (int line = 1; line <= 4; ++line)
        QCOMPARE(m_form2->descriptionLine(line)->text(),
                 QString::fromStdString(qualityPreset(selected).lines.at(std::size_t(line - 1))));
}

void TestForm2::showSettings(const QString &actions)
{
    const QStringList steps = actions.split(' ', Qt::SkipEmptyParts);
    bool wasShownModal = false;
    bool hiddenByLastStep = false;
    // Goes with this call: had the dialog not come up modally, the steps
    // would run later, after the locals they fill are gone.
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        wasShownModal = QApplication::activeModalWidget() == m_form2;
        for (const QString &action : steps)
            act(action);
        hiddenByLastStep = m_form2->isHidden();
        if (m_form2->isVisible())  // never leave the test waiting on the dialog
            m_form2->done(QDialog::Rejected);
    });
    QTest::mouseClick(m_form1->findChild<QWidget *>("Image3"), Qt::LeftButton);
    QVERIFY(wasShownModal);
    // Use Settings, Return, Enter and Escape close the dialog themselves.
    static const QStringList closing = {"use", "ret", "enter", "esc"};
    if (closing.contains(steps.last()))
        QVERIFY2(hiddenByLastStep, qPrintable("\"" + steps.last() + "\" left the dialog open"));
    QVERIFY(m_form2->isHidden());
}

// The keys an action names; the keypad's Enter comes with the keypad modifier.
const QHash<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> &TestForm2::keys()
{
    static const QHash<QString, QPair<Qt::Key, Qt::KeyboardModifiers>> named = {
        {"up", {Qt::Key_Up, Qt::NoModifier}},      {"down", {Qt::Key_Down, Qt::NoModifier}},
        {"ret", {Qt::Key_Return, Qt::NoModifier}}, {"enter", {Qt::Key_Enter, Qt::KeypadModifier}},
        {"esc", {Qt::Key_Escape, Qt::NoModifier}},
    };
    return named;
}

void TestForm2::act(const QString &action)
{
    QVERIFY2(m_form2->isVisible(), qPrintable("the dialog closed before " + action));
    if (action == "use") {
        QTest::mouseClick(m_form2->findChild<QPushButton *>("SpeedButton1"), Qt::LeftButton);
    } else if (keys().contains(action)) {
        // To the widget that has the focus, as a key press goes: a radio
        // button, since Use Settings takes none. The keys go to the active
        // window: a window manager makes the dialog that opens the active
        // one, the offscreen platform leaves that to the program.
        if (QApplication::activeWindow() != m_form2)
            m_form2->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), m_form2);
        QWidget *focus = m_form2->focusWidget();
        QVERIFY2(focus, qPrintable("nothing in the dialog has the focus for " + action));
        QVERIFY2(qobject_cast<QRadioButton *>(focus),
                 qPrintable("the focus is on " + focus->objectName() + ", not on a preset"));
        const auto [key, modifiers] = keys().value(action);
        QTest::keyClick(focus, key, modifiers);
    } else {
        // A radio button takes clicks on its indicator and text, not its whole box.
        QRadioButton *button = m_form2->radioButton(action.toInt());
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
}

void TestForm2::conversionCarriesTheConfirmedPreset_data()
{
    // clang-format off
    QTest::addColumn<int>("preset");
    // Rows follow PresetCount, so an added preset is covered too.
    for (int preset = 1; preset <= PresetCount; ++preset)
        QTest::addRow("preset %d", preset) << preset;
    // clang-format on
}

void TestForm2::conversionCarriesTheConfirmedPreset()
{
    QFETCH(int, preset);
    QTemporaryDir work, record;
    FakeEncoder encoder(work.path(), record.path());
    Job().WorkFolder = work.path().toStdString();
    Job().InputFile = "/videos/clip.mpg";

    showSettings(QString::number(preset) + " use");
    QSignalSpy handled(m_form1, &TForm1::convertHandled);
    QTest::mouseClick(m_form1->findChild<QWidget *>("Image4"), Qt::LeftButton);
    QTRY_COMPARE(handled.count(), 1);

    QCOMPARE(int(m_window.launcher().commands.size()), 1);
    QCOMPARE(m_window.launcher().commands.front().text,
             "\"" + Job().WorkFolder + "/ffmpeg\" -i \"/videos/clip.mpg\" "
                 + qualityPreset(preset).options + " \"" + Job().WorkFolder + "/output.avi\"");
}

// The options written out as the handheld needs them, not taken from the
// preset table: preset 1's before any choice, then the confirmed one's.
void TestForm2::firstConversionCarriesPreset1()
{
    QTemporaryDir work, record;
    FakeEncoder encoder(work.path(), record.path());
    Job().WorkFolder = work.path().toStdString();
    Job().InputFile = "/videos/clip.mpg";
    const QString head = "\"" + work.path() + "/ffmpeg\" -i \"/videos/clip.mpg\" ";
    const QString tail = " \"" + work.path() + "/output.avi\"";
    QWidget *convert = m_form1->findChild<QWidget *>("Image4");
    QSignalSpy handled(m_form1, &TForm1::convertHandled);

    QTest::mouseClick(convert, Qt::LeftButton);
    QTRY_COMPARE(handled.count(), 1);
    showSettings("4 use");
    QTest::mouseClick(convert, Qt::LeftButton);
    QTRY_COMPARE(handled.count(), 2);

    QCOMPARE(int(m_window.launcher().commands.size()), 2);
    QCOMPARE(
        QString::fromStdString(m_window.launcher().commands[0].text),
        head
            + "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 300kb -r 30 -s 320x240 -ab 192 -ar 48000"
            + tail);
    QCOMPARE(
        QString::fromStdString(m_window.launcher().commands[1].text),
        head
            + "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 200kb -r 30 -s 320x240 -ab 128 -ar 48000"
            + tail);
}

// The window manager minimising the dialog, as openbox still offers to: it
// is shown again at once, still the modal one, and Use Settings still works.
void TestForm2::minimisingShowsItAgain()
{
    StateLog log;
    m_form2->installEventFilter(&log);
    bool modalAfter = false;
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        m_form2->setWindowState(m_form2->windowState() | Qt::WindowMinimized);
        watchComingBack(log);
        modalAfter = QApplication::activeModalWidget() == m_form2 && m_form2->isVisible();
        if (!QTest::currentTestFailed()) {
            act("4");
            act("use");
        }
        if (m_form2->isVisible())  // never leave the test waiting on the dialog
            m_form2->done(QDialog::Rejected);
    });
    QTest::mouseClick(m_form1->findChild<QWidget *>("Image3"), Qt::LeftButton);
    m_form2->removeEventFilter(&log);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(modalAfter);
    QVERIFY(m_form2->isHidden());
    QCOMPARE(QString::fromStdString(Job().EncoderOptions),
             QString::fromStdString(qualityPreset(4).options));
}

// Waits, in the dialog's own event loop, for it to have gone minimised and
// then to be back as it was, however soon or late each comes.
void TestForm2::watchComingBack(const StateLog &log)
{
    QTRY_VERIFY2(log.wentMinimised(), "the dialog was never minimised");
    QTRY_VERIFY2(log.cameBack(), "the dialog stayed minimised");
    QTRY_COMPARE(m_form2->windowState(), Qt::WindowNoState);
    QVERIFY(m_form2->isVisible());
}

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
