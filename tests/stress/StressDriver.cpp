// SPDX-License-Identifier: GPL-3.0-or-later
#include "StressDriver.h"

#include <QtTest>

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>

#include "ConversionJob.h"
#include "FakeEncoder.h"
#include "RecordingLauncher.h"
#include "TOpenDialog.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

// Topmost first, as they lie on the main window.
const char *const MainWindowControls[] = {"Image5", "Label4", "Label3", "Label2", "Label1",
                                          "Image4", "Image3", "Image2", "Image1"};

// Long enough for the slowest dialog under the sanitizers, short enough to
// end a stuck run well before ctest would.
constexpr int IdleLimitMs = 20000;

}  // namespace

StressDriver::StressDriver(const Setup &setup, quint32 seed)
    : m_mainWindow(setup.mainWindow)
    , m_settings(setup.settings)
    , m_launcher(setup.launcher)
    , m_workFolder(setup.workFolder)
    , m_recordFolder(setup.recordFolder)
    , m_videos(setup.videos)
    , m_mainHandle(setup.mainWindow->windowHandle())
    , m_random(seed)
    , m_seed(seed)
    , m_watchdog(IdleLimitMs)
{
    m_expected.workFolder = QFile::encodeName(m_workFolder).toStdString();
    m_expected.mainWindowPosition = m_mainWindow->pos();
    connect(&m_watchdog, &Watchdog::expired, this, [this] {
        const QWidget *modal = QApplication::activeModalWidget();
        check(false,
              QStringLiteral("no progress for %1 s%2")
                  .arg(IdleLimitMs / 1000)
                  .arg(modal ? QStringLiteral(", %1 \"%2\" left open")
                                   .arg(modal->metaObject()->className(), modal->windowTitle())
                             : QString()));
        giveUp();
    });
}

void StressDriver::run(int gestures)
{
    m_clock.start();
    moveTo(m_mainWindow->mapToGlobal(QPoint(60, 150)));
    for (m_gesture = 1; m_gesture <= gestures && m_failure.isEmpty(); ++m_gesture) {
        m_watchdog.kick();
        gesture();
        compare("after a gesture");
    }
    if (m_failure.isEmpty() && m_pointer.heldButton() != Qt::NoButton) {
        release();
        compare("at the end");
    }
    m_watchdog.stop();
}

QString StressDriver::summary() const
{
    return QStringLiteral("%1 events (%2 pointer, %3 keys) in %4 gestures, %5 ms: %6 drags, "
                          "settings shown %7 times, %8 of %9 file dialogs answered with a file, "
                          "%10 conversions, %11 missing-encoder messages")
        .arg(m_pointer.events() + m_keys)
        .arg(m_pointer.events())
        .arg(m_keys)
        .arg(m_gesture - 1)
        .arg(m_clock.elapsed())
        .arg(m_drags)
        .arg(m_settingsShown)
        .arg(m_filesChosen)
        .arg(m_fileDialogs)
        .arg(m_expected.commands.size())
        .arg(m_messages);
}

StressDriver::Done StressDriver::done() const
{
    return {m_drags, m_settingsShown, m_filesChosen, int(m_expected.commands.size()), m_messages};
}

void StressDriver::gesture()
{
    // A button left down by a stray press comes up first.
    if (m_pointer.heldButton() != Qt::NoButton) {
        release();
        return;
    }
    const int roll = between(1, 100);
    if (roll <= 20)
        wander();
    else if (roll <= 65)
        clickControl();
    else if (roll <= 80)
        dragPicture();
    else if (roll <= 96)
        strayEvent();
    else
        toggleEncoder();
}

void StressDriver::wander()
{
    const QRect around = m_mainWindow->frameGeometry().adjusted(-40, -40, 40, 40);
    for (int step = between(1, 4); step > 0; --step)
        moveTo(
            QPoint(between(around.left(), around.right()), between(around.top(), around.bottom())));
}

// Mostly the three icons, sometimes the captions, the picture or anywhere.
void StressDriver::clickControl()
{
    static const char *const targets[] = {"Image2", "Image2", "Image3", "Image3", "Image3",
                                          "Image4", "Image4", "Image4", "Label1", "Label3",
                                          "Label4", "Image1", "Image1", "Form1"};
    const char *name = targets[between(0, int(std::size(targets)) - 1)];
    QWidget *target = qstrcmp(name, "Form1") == 0
                          ? m_mainWindow
                          : m_mainWindow->findChild<QWidget *>(QLatin1String(name));
    moveTo(pointIn(target));
    press(randomButton(85));
    for (int step = between(0, 2); step > 0; --step)
        moveTo(m_pointer.position() + QPoint(between(-8, 8), between(-8, 8)));
    release();
}

void StressDriver::dragPicture()
{
    QWidget *picture = m_mainWindow->findChild<QWidget *>(QStringLiteral("Image1"));
    moveTo(pointIn(picture));
    press(randomButton(70));
    for (int step = between(1, 8); step > 0; --step)
        moveTo(m_pointer.position() + QPoint(between(-50, 50), between(-50, 50)));
    release();
}

// A lone press or move anywhere near the window; the button stays down
// until a later gesture lets it go.
void StressDriver::strayEvent()
{
    const QRect around = m_mainWindow->frameGeometry().adjusted(-20, -20, 20, 20);
    moveTo(QPoint(between(around.left(), around.right()), between(around.top(), around.bottom())));
    if (chance(60))
        press(randomButton(60));
}

void StressDriver::toggleEncoder()
{
    if (m_encoderPresent)
        QFile::remove(QDir(m_workFolder).filePath(QStringLiteral("ffmpeg")));
    else
        FakeEncoder(m_workFolder, m_recordFolder);
    m_encoderPresent = !m_encoderPresent;
}

void StressDriver::answer(Dialog dialog)
{
    switch (dialog) {
    case Dialog::Settings:
        useSettings();
        break;
    case Dialog::OpenFile:
        answerOpenFile();
        break;
    case Dialog::Message:
        answerMessage();
        break;
    case Dialog::None:
        break;
    }
    // Whatever went wrong, nothing is left waiting for an answer.
    if (m_dialog != Dialog::None || !m_failure.isEmpty())
        giveUp();
}

// A handful of actions in the dialog, then Use Settings or Escape unless
// the actions already closed it.
void StressDriver::useSettings()
{
    if (!check(QApplication::activeModalWidget() == m_settings,
               "the settings dialog is not showing modally"))
        return;
    ++m_settingsShown;
    for (int action = between(1, 30);
         action > 0 && m_dialog == Dialog::Settings && m_failure.isEmpty(); --action) {
        m_watchdog.kick();
        settingsAction();
        compare("in the settings dialog");
    }
    if (m_dialog == Dialog::Settings && m_pointer.heldButton() != Qt::NoButton)
        release();
    while (m_dialog == Dialog::Settings && m_failure.isEmpty()) {
        if (chance(50)) {
            escape();
        } else {
            moveTo(pointIn(m_settings->findChild<QPushButton *>(QStringLiteral("SpeedButton1"))));
            press(Qt::LeftButton);
            release();
        }
    }
    check(m_settings->isHidden(), "the settings dialog stayed open");
}

void StressDriver::settingsAction()
{
    if (m_pointer.heldButton() != Qt::NoButton) {
        if (chance(50))
            moveTo(m_pointer.position() + QPoint(between(-30, 30), between(-20, 20)));
        else
            release();
        return;
    }
    const int roll = between(1, 100);
    if (roll <= 55) {
        // A preset, mostly on its round indicator, sometimes anywhere on its row.
        QRadioButton *button = m_settings->radioButton(between(1, PresetCount));
        moveTo(chance(60) ? aimAt(button) : pointIn(button));
        press(randomButton(90));
        for (int step = between(0, 2); step > 0; --step)
            moveTo(m_pointer.position() + QPoint(between(-6, 6), between(-6, 6)));
        release();
    } else if (roll <= 70) {
        moveTo(pointIn(m_settings));
        press(randomButton(70));
    } else if (roll <= 82) {
        for (int step = between(1, 3); step > 0; --step)
            moveTo(pointIn(m_settings));
    } else if (roll <= 92) {
        eventsOnBlockedMainWindow();
    } else if (roll <= 96) {
        escape();
    } else {
        moveTo(pointIn(m_settings->findChild<QPushButton *>(QStringLiteral("SpeedButton1"))));
        press(Qt::LeftButton);
        release();
    }
}

void StressDriver::answerOpenFile()
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!check(dialog && dialog == m_mainWindow->openDialog()->dialog(),
               "the file dialog is not showing modally"))
        return;
    ++m_fileDialogs;
    // The file chosen last time is offered again.
    if (!m_expected.inputFile.empty()) {
        const QString offered = dialog->selectedFiles().value(0);
        check(QFile::encodeName(offered).toStdString() == m_expected.inputFile,
              "the file dialog offered \"" + offered + "\" instead of the file chosen last time");
    }
    // Chosen before anything else happens: once its name field has the
    // focus, the dialog no longer lets selectFile() write into it.
    const bool choose = chance(65);
    const QString video = m_videos.at(between(0, int(m_videos.size()) - 1));
    if (choose)
        dialog->selectFile(video);
    eventsOnBlockedMainWindow();
    if (choose) {
        static_cast<QDialog *>(dialog)->accept();  // QFileDialog keeps its own accept() protected
        m_expected.inputFile = QFile::encodeName(video).toStdString();
        ++m_filesChosen;
        check(dialog->isHidden(), "the file dialog did not take \"" + video + "\"");
    } else {
        dialog->reject();
    }
    m_dialog = Dialog::None;
}

void StressDriver::answerMessage()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!check(box != nullptr, "no message box about the missing encoder"))
        return;
    ++m_messages;
    const QString encoder = QDir::toNativeSeparators(m_workFolder + QStringLiteral("/ffmpeg"));
    check(box->text().contains(encoder) && box->text().contains(QLatin1String("not found")),
          "the message does not name the missing encoder: " + box->text());
    eventsOnBlockedMainWindow();
    box->accept();
    m_dialog = Dialog::None;
}

// Clicks and drags on the main window while a dialog is modal: the window
// must take none of them.
void StressDriver::eventsOnBlockedMainWindow()
{
    // A click that lands on the dialog instead may close it; then the window
    // takes events again and the rest are left out.
    for (int event = between(0, 3); event > 0 && m_dialog != Dialog::None; --event) {
        moveTo(pointIn(m_mainWindow->findChild<QWidget *>(QLatin1String(
            MainWindowControls[between(1, int(std::size(MainWindowControls)) - 1)]))));
        if (m_pointer.heldButton() == Qt::NoButton)
            press(randomButton(80));
        else
            release();
    }
    if (m_pointer.heldButton() != Qt::NoButton)
        release();
}

void StressDriver::moveTo(QPoint global)
{
    m_pointer.moveTo(windowAt(global), global);
    if (m_dragging)
        m_expected.mainWindowPosition = m_pointer.position() - m_dragAnchor;
}

void StressDriver::press(Qt::MouseButton button)
{
    if (m_pointer.heldButton() != Qt::NoButton)
        return;
    QWindow *window = windowAt(m_pointer.position());
    QWidget *control = controlAt(window, m_pointer.position());
    // The close cross would end the program: pressed only at the very end.
    if (control && control->objectName() == QLatin1String("Image5"))
        return;
    m_pressed = blocked(window) ? nullptr : control;
    m_pressedAt = m_pointer.position();
    if (m_pressed && m_pressed->objectName() == QLatin1String("Image1")) {
        // Any button drags the picture, and the window follows the pointer.
        m_dragging = true;
        m_dragAnchor = m_pointer.position() - m_expected.mainWindowPosition;
        ++m_drags;
    }
    m_pointer.press(window, button);
}

void StressDriver::release()
{
    const Qt::MouseButton button = m_pointer.heldButton();
    if (button == Qt::NoButton)
        return;
    QWidget *pressed = m_pressed;
    const QString name = pressed ? pressed->objectName() : QString();
    m_pressed = nullptr;
    m_dragging = false;

    // What the release does, worked out before it happens: a left click is a
    // left press and release both on a control's clickable part.
    const bool click = button == Qt::LeftButton && pressed && takesClickAt(pressed, m_pressedAt)
                       && takesClickAt(pressed, m_pointer.position());
    Dialog opens = Dialog::None;
    if (click && name == QLatin1String("Image2"))
        opens = Dialog::OpenFile;
    else if (click && name == QLatin1String("Image3"))
        opens = Dialog::Settings;
    else if (click && name == QLatin1String("Image4") && !m_encoderPresent)
        opens = Dialog::Message;

    if (opens != Dialog::None) {
        m_dialog = opens;
        QTimer::singleShot(0, this, [this, opens] { answer(opens); });
    }
    m_pointer.release();
    if (opens != Dialog::None) {
        check(m_dialog == Dialog::None, "a dialog was expected and did not show");
        m_dialog = Dialog::None;
        compare("after a dialog");
        return;
    }
    if (!click)
        return;
    if (name == QLatin1String("Image4")) {
        m_expected.convert();
    } else if (name == QLatin1String("SpeedButton1")) {
        m_expected.confirmPreset();
        m_dialog = Dialog::None;
        check(m_settings->isHidden(), "Use Settings left the dialog open");
    } else if (auto *radio = qobject_cast<QRadioButton *>(pressed)) {
        for (int preset = 1; preset <= PresetCount; ++preset) {
            if (m_settings->radioButton(preset) == radio)
                m_expected.selectedPreset = preset;
        }
    }
}

void StressDriver::escape()
{
    if (m_pointer.heldButton() != Qt::NoButton)
        release();
    if (m_dialog != Dialog::Settings)
        return;
    QTest::keyClick(m_settings, Qt::Key_Escape);
    ++m_keys;
    m_dialog = Dialog::None;
    check(m_settings->isHidden(), "Escape left the settings dialog open");
}

// Where a real pointer would land: the settings dialog lies over the main
// window, and the main window's white is see-through.
QWindow *StressDriver::windowAt(QPoint global) const
{
    if (m_dialog == Dialog::Settings && m_settings->isVisible()
        && m_settings->rect().contains(m_settings->mapFromGlobal(global)))
        return m_settings->windowHandle();
    const QPoint local = m_mainWindow->mapFromGlobal(global);
    if (m_mainWindow->rect().contains(local) && m_mainWindow->mask().contains(local))
        return m_mainHandle;
    return nullptr;
}

// The control a press there goes to: the topmost one under the pointer, or
// the window itself.
QWidget *StressDriver::controlAt(QWindow *window, QPoint global) const
{
    if (!window)
        return nullptr;
    if (window == m_mainHandle) {
        const QPoint local = m_mainWindow->mapFromGlobal(global);
        for (const char *name : MainWindowControls) {
            QWidget *control = m_mainWindow->findChild<QWidget *>(QLatin1String(name));
            if (control->geometry().contains(local))
                return control;
        }
        return m_mainWindow;
    }
    const QPoint local = m_settings->mapFromGlobal(global);
    for (int preset = 1; preset <= PresetCount; ++preset) {
        if (m_settings->radioButton(preset)->geometry().contains(local))
            return m_settings->radioButton(preset);
    }
    QWidget *use = m_settings->findChild<QWidget *>(QStringLiteral("SpeedButton1"));
    return use->geometry().contains(local) ? use : m_settings;
}

// Whether a control pressed earlier counts a release here as a click. The
// icons take the whole of their rectangle; buttons only the part their
// style draws, a radio button its indicator and text.
bool StressDriver::takesClickAt(QWidget *control, QPoint global) const
{
    const QPoint local = control->mapFromGlobal(global);
    if (qobject_cast<QLabel *>(control) || control == m_mainWindow || control == m_settings)
        return false;
    auto *button = qobject_cast<QAbstractButton *>(control);
    if (!button)
        return control->objectName() != QLatin1String("Image1") && control->rect().contains(local);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QStyle::SubElement area = qobject_cast<QRadioButton *>(button)
                                        ? QStyle::SE_RadioButtonClickRect
                                        : QStyle::SE_PushButtonBevel;
    return button->style()->subElementRect(area, &option, button).contains(local);
}

// A modal dialog keeps every event from the main window.
bool StressDriver::blocked(QWindow *window) const
{
    return window == m_mainHandle && m_dialog != Dialog::None;
}

QPoint StressDriver::pointIn(QWidget *control)
{
    const QRect area = control->rect();
    return control->mapToGlobal(
        QPoint(between(area.left(), area.right()), between(area.top(), area.bottom())));
}

QPoint StressDriver::aimAt(QAbstractButton *button)
{
    return button->mapToGlobal(QPoint(6 + between(-2, 2), button->height() / 2 + between(-2, 2)));
}

Qt::MouseButton StressDriver::randomButton(int leftPercent)
{
    if (chance(leftPercent))
        return Qt::LeftButton;
    return chance(75) ? Qt::RightButton : Qt::MiddleButton;
}

bool StressDriver::chance(int percent)
{
    return between(1, 100) <= percent;
}

int StressDriver::between(int low, int high)
{
    return low + int(m_random.bounded(quint32(high - low + 1)));
}

bool StressDriver::check(bool condition, const QString &what)
{
    if (!condition && m_failure.isEmpty())
        m_failure = QStringLiteral("%1 (gesture %2, %3 events in; seed %4)")
                        .arg(what)
                        .arg(m_gesture)
                        .arg(m_pointer.events() + m_keys)
                        .arg(m_seed);
    return condition;
}

void StressDriver::compare(const char *when)
{
    const std::size_t pressed = m_expected.commands.size();
    check(QTest::qWaitFor([&] { return m_launcher->count() >= pressed; }, IdleLimitMs),
          QString::fromLatin1(when) + ": a press of Convert Video was never dealt with");
    const QStringList differences = m_expected.differences(*m_mainWindow, *m_settings, *m_launcher);
    check(differences.isEmpty(), QString::fromLatin1(when) + ": " + differences.join("; "));
    check(m_dialog != Dialog::None || QApplication::activeModalWidget() == nullptr,
          QString::fromLatin1(when) + ": an unexpected dialog is showing");
}

// Closes whatever dialog is still up, so its event loop ends and the run can stop.
void StressDriver::giveUp()
{
    if (m_pointer.heldButton() != Qt::NoButton)
        m_pointer.release();
    for (int tries = 0; tries < 5; ++tries) {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            break;
        dialog->done(QDialog::Rejected);
    }
    m_dialog = Dialog::None;
}
