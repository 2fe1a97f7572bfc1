// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a native Wayland client, under a weston of the test's own
// (wayland_session.sh starts it): the see-through surround shows the desktop
// in weston's own screenshots, the window's mask is its input region, and
// both windows, the file dialog, Convert Video and the close cross work; the
// settings dialog shows a title bar of its own instead of Qt's.
// Weston's headless back end has no pointer, so presses are given to the
// program through Qt; the compositor's moving of the window (a drag by the
// picture) cannot be driven here.

#include <QtTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QToolButton>
#include <QWindow>

#include "ConversionJob.h"
#include "FakeEncoder.h"
#include "ModalGuard.h"
#include "RecordingLauncher.h"
#include "TImage.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WhenShown.h"

namespace {

// weston.ini of the session paints the desktop in this colour.
const QRgb Desktop = qRgb(0x3a, 0x61, 0x86);
const QRgb ScreenBlue = qRgb(0, 128, 255);

// How long Qt's teardown may take once the tests have run: it takes
// milliseconds, a few seconds in a sanitizer build on a loaded machine.
constexpr std::chrono::seconds TeardownPatience{15};

// How long a screenshot is taken again for until it shows what it should.
constexpr int ScreenshotPatienceMs = 10000;

// What the compositor shows, as weston-screenshooter takes it; null if it
// took none. The program's event loop runs meanwhile, so its frames go on
// reaching the compositor.
QImage takeScreenshot()
{
    QTemporaryDir dir;
    QProcess shooter;
    QSignalSpy finished(&shooter, &QProcess::finished);
    shooter.setWorkingDirectory(dir.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!finished.wait(10000) || shooter.exitStatus() != QProcess::NormalExit
        || shooter.exitCode() != 0)
        return {};
    const QStringList shots =
        QDir(dir.path()).entryList({QStringLiteral("wayland-screenshot-*.png")});
    if (shots.isEmpty())
        return {};
    return QImage(dir.filePath(shots.constFirst())).convertToFormat(QImage::Format_RGB32);
}

// The compositor's picture once it shows what `shows` looks for: a frame
// reaches the compositor a while after Qt has drawn it, so the picture is
// taken again until then, for ScreenshotPatienceMs at most, and the last
// one taken is returned all the same for the test to say what it lacks.
// Kept as `name` in the screenshot folder.
template<typename Looks> QImage screenshotShowing(const QString &name, Looks shows)
{
    const QDeadlineTimer deadline(ScreenshotPatienceMs);
    QImage image;
    do {
        image = takeScreenshot();
    } while ((image.isNull() || !shows(image)) && !deadline.hasExpired());
    const QString folder = qEnvironmentVariable("VEXOR_SCREENSHOTS");
    if (!image.isNull() && !folder.isEmpty() && QDir().mkpath(folder))
        image.save(folder + QLatin1Char('/') + name);
    return image;
}

// Where the compositor put the window: its screen's blue menu area spans
// window x 113 to 355 and y 90 to 216, and nothing else on the desktop is
// that blue.
QPoint windowOrigin(const QImage &shot)
{
    QRect blue;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == ScreenBlue)
                blue |= QRect(x, y, 1, 1);
    return blue.size() == QSize(243, 127) ? blue.topLeft() - QPoint(113, 90) : QPoint(-1, -1);
}

// The folder icon as its picture has it, where the icon lies in the window.
QImage folderIcon()
{
    return QImage(QStringLiteral(":/assets/folder.png"))
        .convertToFormat(QImage::Format_RGB32)
        .copy(0, 0, 64, 40);
}
QImage folderIconIn(const QImage &shot, const QPoint &origin)
{
    return shot.copy(QRect(origin + QPoint(120, 96), QSize(64, 40)));
}

// The handheld is on the screen, drawn: its blue screen, and its icons.
bool showsTheHandheld(const QImage &shot)
{
    const QPoint origin = windowOrigin(shot);
    return origin.x() >= 0 && folderIconIn(shot, origin) == folderIcon();
}

// How many pixels of the screenshot are of this colour.
int pixelsOf(const QImage &shot, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += shot.pixel(x, y) == colour;
    return count;
}

// Answers the next modal dialog of the kind once it is up and its window
// exposed, as a person answers what is on the screen; true once answered.
// A failed check leaves answer() before it closes the dialog: closed here,
// the failure ends the test at once.
template<typename Dialog, typename Answer>
std::shared_ptr<bool> whenShown(QObject *owner, Answer answer)
{
    auto answered = std::make_shared<bool>(false);
    whenShownSoon<Dialog>(owner, [answer, answered](Dialog *dialog) {
        *answered = true;
        [&] {
            QVERIFY2(QTest::qWaitForWindowExposed(dialog), "the dialog's window was never exposed");
            answer(dialog);
        }();
        if (dialog->isVisible())
            dialog->reject();
    });
    return answered;
}

}  // namespace

class TestWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void translucentWindow();
    void surroundShowsTheDesktop_data();
    void surroundShowsTheDesktop();
    void inputRegionIsTheShape_data();
    void inputRegionIsTheShape();
    void settingsDialog();
    void settingsDialogHasNoQtTitleBar();
    void settingsDialogCloseButton();
    void openVideoAndConvert();
    void closeCross();

private:
    TForm1 *m_form1 = nullptr;
    TForm2 *m_form2 = nullptr;
    RecordingLauncher m_launcher;
    std::unique_ptr<QTemporaryDir> m_work;
    // Fails and closes a dialog nobody answers; patient for longer than an
    // answer may wait for the compositor's picture.
    ModalGuard m_guard{ScreenshotPatienceMs + ModalGuard::DefaultPatienceMs};
};

void TestWayland::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
}

void TestWayland::init()
{
    Job() = ConversionJob{};
    m_work = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(m_work->path());
    m_form1 = new TForm1;
    m_form2 = m_form1->settingsDialog();
    m_form1->setLauncher(&m_launcher);
    m_form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form1));
}

void TestWayland::cleanup()
{
    delete m_form1;
    m_launcher.commands.clear();
}

void TestWayland::translucentWindow()
{
    QVERIFY(m_form1->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(m_form1->windowHandle()->requestedFormat().hasAlpha());
}

void TestWayland::surroundShowsTheDesktop_data()
{
    // clang-format off
    QTest::addColumn<QPoint>("point");  // in the window
    QTest::addColumn<bool>("desktop");

    QTest::newRow("top left corner") << QPoint(0, 0) << true;
    QTest::newRow("top right corner") << QPoint(465, 0) << true;
    QTest::newRow("bottom left corner") << QPoint(0, 288) << true;
    QTest::newRow("bottom right corner") << QPoint(465, 288) << true;
    QTest::newRow("left of the close cross") << QPoint(440, 5) << true;
    QTest::newRow("right of the close cross") << QPoint(462, 5) << true;
    QTest::newRow("the close cross's black") << QPoint(448, 0) << true;
    QTest::newRow("below the close cross") << QPoint(452, 14) << true;
    QTest::newRow("between the shoulder buttons") << QPoint(233, 10) << true;
    QTest::newRow("the close cross") << QPoint(452, 5) << false;
    QTest::newRow("the body") << QPoint(60, 150) << false;
    QTest::newRow("the body's left edge") << QPoint(2, 150) << false;
    QTest::newRow("the screen") << QPoint(234, 170) << false;
    // clang-format on
}

void TestWayland::surroundShowsTheDesktop()
{
    QFETCH(QPoint, point);
    QFETCH(bool, desktop);

    static const QImage shot =
        screenshotShowing(QStringLiteral("wayland-main-window.png"), showsTheHandheld);
    QVERIFY2(!shot.isNull(), "weston-screenshooter took no screenshot");
    const QPoint origin = windowOrigin(shot);
    QVERIFY2(origin.x() >= 0, "the handheld's screen is not in the screenshot");
    const QRgb seen = shot.pixel(origin + point);
    QVERIFY2(
        (seen == Desktop) == desktop,
        qPrintable(QString("%1 at %2,%3").arg(QColor(seen).name()).arg(point.x()).arg(point.y())));
    if (!desktop)
        QVERIFY(seen != qRgb(255, 255, 255));

    // The icons are drawn as their pictures are.
    QCOMPARE(folderIconIn(shot, origin), folderIcon());
}

void TestWayland::inputRegionIsTheShape_data()
{
    // clang-format off
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("taken");

    QTest::newRow("white corner") << QPoint(2, 2) << false;
    QTest::newRow("beside the close cross") << QPoint(440, 4) << false;
    QTest::newRow("the close cross's black") << QPoint(448, 0) << false;
    QTest::newRow("the close cross") << QPoint(452, 5) << true;
    QTest::newRow("the body") << QPoint(60, 150) << true;
    QTest::newRow("an icon") << QPoint(150, 110) << true;
    // clang-format on
}

// Qt's Wayland window sets the surface's input region from the window's
// mask; what the compositor then does with a press there cannot be driven
// without a pointer.
void TestWayland::inputRegionIsTheShape()
{
    QFETCH(QPoint, point);
    QFETCH(bool, taken);
    const QRegion input = m_form1->windowHandle()->mask();
    QCOMPARE(input, m_form1->mask());
    QCOMPARE(input.contains(point), taken);
}

void TestWayland::settingsDialog()
{
    const auto answered = whenShown<TForm2>(m_form1, [this](TForm2 *dialog) {
        QVERIFY(dialog->windowHandle());
        QCOMPARE(dialog->windowHandle()->title(), QStringLiteral("Video Settings"));
        QTest::mouseClick(dialog->radioButton(4), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("SpeedButton1")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(m_form1->findChild<TImage *>(QStringLiteral("Image3")), Qt::LeftButton);
    QVERIFY2(*answered, "no settings dialog was shown");
    QVERIFY(!m_form2->isVisible());
    QCOMPARE(
        Job().EncoderOptions,
        std::string(
            "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 200kb -r 30 -s 320x240 -ab 128 -ar 48000"));
}

// Qt's own title bar here would offer minimise and maximise: the dialog has
// none (Qt then reserves no frame around it) and shows a title bar of its
// own, with the title and a close button only, in the compositor's picture.
void TestWayland::settingsDialogHasNoQtTitleBar()
{
    const auto answered = whenShown<TForm2>(m_form1, [](TForm2 *dialog) {
        QVERIFY(dialog->windowHandle()->flags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog->windowHandle()->frameMargins(), QMargins());
        auto *bar = dialog->findChild<QWidget *>(QStringLiteral("TitleBar"));
        QVERIFY(bar);
        QCOMPARE(bar->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(bar->width(), dialog->width());
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("Title"))->text(),
                 QStringLiteral("Video Settings"));
        QCOMPARE(int(bar->findChildren<QToolButton *>().size()), 1);
        // The designed layout lies below the bar, whole.
        for (const QWidget *child : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child != bar)
                QVERIFY2(child->y() >= bar->height() && dialog->rect().contains(child->geometry()),
                         qPrintable(child->objectName()));
        }
        const QRgb caption = bar->palette().color(QPalette::Window).rgb();
        const int barArea = bar->width() * bar->height();
        const QImage shot = screenshotShowing(
            QStringLiteral("wayland-settings-dialog.png"),
            [&](const QImage &shown) { return pixelsOf(shown, caption) > barArea / 2; });
        QVERIFY2(!shot.isNull(), "weston-screenshooter took no screenshot");
        QVERIFY2(pixelsOf(shot, caption) > barArea / 2, "the title bar is not on the screen");
        dialog->reject();
    });
    QTest::mouseClick(m_form1->findChild<TImage *>(QStringLiteral("Image3")), Qt::LeftButton);
    QVERIFY2(*answered, "no settings dialog was shown");
    QVERIFY(!m_form2->isVisible());
}

// The close button leaves as Escape does: the preset picked is not applied.
void TestWayland::settingsDialogCloseButton()
{
    const std::string before = Job().EncoderOptions;
    const auto answered = whenShown<TForm2>(m_form1, [](TForm2 *dialog) {
        QTest::mouseClick(dialog->radioButton(4), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("CloseButton")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(m_form1->findChild<TImage *>(QStringLiteral("Image3")), Qt::LeftButton);
    QVERIFY2(*answered, "no settings dialog was shown");
    QVERIFY(!m_form2->isVisible());
    QCOMPARE(Job().EncoderOptions, before);
    QVERIFY(m_form2->radioButton(4)->isChecked());
}

void TestWayland::openVideoAndConvert()
{
    const QString video = m_work->filePath("clip.mpg");
    QVERIFY(QFile(video).open(QIODevice::WriteOnly));
    const auto answered = whenShown<QFileDialog>(m_form1, [&](QFileDialog *dialog) {
        screenshotShowing(QStringLiteral("wayland-file-dialog.png"),
                          [](const QImage &) { return true; });
        dialog->selectFile(video);
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::mouseClick(m_form1->findChild<TImage *>(QStringLiteral("Image2")), Qt::LeftButton);
    QVERIFY2(*answered, "no file dialog was shown");
    QCOMPARE(QString::fromStdString(Job().InputFile), video);

    QTemporaryDir record;
    FakeEncoder encoder(m_work->path(), record.path());
    QSignalSpy handled(m_form1, &TForm1::convertHandled);
    QTest::mouseClick(m_form1->findChild<TImage *>(QStringLiteral("Image4")), Qt::LeftButton);
    QTRY_COMPARE(handled.count(), 1);
    QCOMPARE(int(m_launcher.commands.size()), 1);
    QVERIFY(
        QString::fromStdString(m_launcher.commands.back().text).contains(" -i \"" + video + "\" "));
}

void TestWayland::closeCross()
{
    QTimer::singleShot(0, this, [this] {
        QTest::mouseClick(m_form1->findChild<TImage *>(QStringLiteral("Image5")), Qt::LeftButton,
                          {}, QPoint(4, 5));
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

// As QTEST_MAIN, with Qt's teardown given a time. Qt 6.4's Wayland client
// may hang in it, the main thread and the remaining event thread each
// waiting for the other: seen once in several hundred runs on a loaded
// machine, after "Finished testing", until ctest's time-out. What the test
// checks is done by then, so a teardown still going after a while is ended
// with the tests' own status, saying so; one that ends goes on to the usual
// end of the process, LeakSanitizer's look included.
int main(int argc, char *argv[])
{
    int status = 0;
    {
        QApplication app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        TestWayland test;
        QTEST_SET_MAIN_SOURCE_PATH
        status = QTest::qExec(&test, argc, argv);
        std::thread([status] {
            std::this_thread::sleep_for(TeardownPatience);
            std::fprintf(stderr, "Qt's teardown had not ended after %d s: the process ends here\n",
                         int(TeardownPatience.count()));
            std::fflush(nullptr);
            std::_Exit(status);
        }).detach();
    }
    return status;
}

#include "tst_wayland.moc"
