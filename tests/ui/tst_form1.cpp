// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QRadioButton>

#include "BrokenEncoder.h"
#include "ConversionJob.h"
#include "FakeEncoder.h"
#include "MainWindowFixture.h"
#include "ModalGuard.h"
#include "PictureShape.h"
#include "QuitCounter.h"
#include "TImage.h"
#include "TOpenDialog.h"
#include "WhenShown.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

// Runs once the next modal dialog is up, so a test can answer it.
template<typename Dialog, typename Answer> void whenShown(Answer answer)
{
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        QVERIFY2(dialog, "the expected dialog is not showing");
        answer(dialog);
    });
}

void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, const QPoint &global)
{
    const QPoint local = widget->mapFromGlobal(global);
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

const QString Preset1Options =
    "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 300kb -r 30 -s 320x240 -ab 192 -ar 48000";

}  // namespace

class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void window();
    void controls_data();
    void controls();
    void captionsFit();
    void whatIsHit_data();
    void whatIsHit();
    void drag_data();
    void drag();
    void openVideo();
    void convertHandsTheJobToTheLauncher();
    void iconActsOncePerClick_data();
    void iconActsOncePerClick();
    void encoderProblemsAreReported_data();
    void encoderProblemsAreReported();
    void closeGlyphQuits();
    void shapeIsThePicturesOpaquePart();
    void firstFrameIsAnnounced();
    void settingsDialogFollowsTheFirstFrame();
    void dropOneFile();
    void dropRefused_data();
    void dropRefused();

private:
    template<typename T = QWidget> T *control(const char *name)
    {
        return m_window.form()->findChild<T *>(QLatin1String(name));
    }

    MainWindowFixture m_window;  // a fresh start-up folder for each test
    ModalGuard m_guard;          // fails and closes a dialog nobody answers
};

void TestForm1::init()
{
    QVERIFY(m_window.enter());
    QVERIFY(m_window.show());
}

void TestForm1::cleanup()
{
    m_window.close();
}

void TestForm1::window()
{
    QCOMPARE(m_window.form()->objectName(), QStringLiteral("Form1"));
    QVERIFY(m_window.form()->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(m_window.form()->size(), QSize(466, 289));
    QCOMPARE(m_window.form()->pos(), QPoint(224, 145));
    QCOMPARE(m_window.form()->windowTitle(), QStringLiteral("Vexor Video Converter"));
    QCOMPARE(m_window.form()->focusWidget(), nullptr);
    // Created with the window: the start-up folder, no video yet, and the
    // options of preset 1, which the settings dialog shows chosen.
    QCOMPARE(QString::fromStdString(Job().WorkFolder), QDir::currentPath());
    QVERIFY(Job().InputFile.empty());
    QCOMPARE(QString::fromStdString(Job().EncoderOptions), Preset1Options);
}

void TestForm1::controls_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QSize>("picture");  // empty for captions
    QTest::addColumn<QString>("text");

    QTest::newRow("Image1 background") << "Image1" << QRect(0, 16, 465, 273) << QSize(466, 274) << "";
    QTest::newRow("Image2 folder") << "Image2" << QRect(120, 96, 65, 49) << QSize(72, 49) << "";
    QTest::newRow("Image3 tools") << "Image3" << QRect(184, 96, 81, 49) << QSize(85, 49) << "";
    QTest::newRow("Image4 camera") << "Image4" << QRect(272, 96, 81, 49) << QSize(79, 50) << "";
    QTest::newRow("Label1") << "Label1" << QRect(128, 136, 56, 13) << QSize() << "Open Video";
    QTest::newRow("Label2") << "Label2" << QRect(200, 136, 68, 13) << QSize() << "Video Settings";
    QTest::newRow("Label3") << "Label3" << QRect(280, 136, 67, 13) << QSize() << "Convert Video";
    QTest::newRow("Label4 banner") << "Label4" << QRect(120, 200, 228, 13) << QSize() << "Vexor Video Converter 1.0";
    QTest::newRow("Image5 close") << "Image5" << QRect(448, 0, 17, 17) << QSize(10, 11) << "";
    // clang-format on
}

void TestForm1::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QSize, picture);
    QFETCH(QString, text);

    QWidget *widget = control(name.toLatin1());
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    if (auto *image = qobject_cast<TImage *>(widget)) {
        QCOMPARE(image->pictureSize(), picture);
        QCOMPARE(image->isTransparent(), name == "Image5");
    } else {
        QCOMPARE(qobject_cast<QLabel *>(widget)->text(), text);
    }
}

void TestForm1::captionsFit()
{
    for (const char *name : {"Label1", "Label2", "Label3", "Label4"}) {
        QLabel *label = control<QLabel>(name);
        const QFontMetrics metrics(label->font());
        QVERIFY2(
            metrics.horizontalAdvance(label->text()) <= label->width(),
            qPrintable(QFontInfo(label->font()).family() + " is too wide for " + label->text()));
        QVERIFY(metrics.height() <= label->height());
    }
}

// What a press at a window point lands on: a control, the window itself, or
// nothing at all when the point is see-through white.
void TestForm1::whatIsHit_data()
{
    // clang-format off
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("hit");

    QTest::newRow("white corner above the body") << QPoint(2, 2) << "";
    QTest::newRow("white beside the close cross") << QPoint(440, 4) << "";
    QTest::newRow("close glyph's black is see-through") << QPoint(448, 0) << "";
    QTest::newRow("body left of the screen") << QPoint(60, 150) << "Image1";
    QTest::newRow("folder icon") << QPoint(150, 110) << "Image2";
    QTest::newRow("tools icon") << QPoint(220, 110) << "Image3";
    QTest::newRow("camera icon") << QPoint(310, 110) << "Image4";
    QTest::newRow("caption over the folder's last rows") << QPoint(150, 140) << "Label1";
    QTest::newRow("caption over the camera's last rows") << QPoint(300, 141) << "Label3";
    QTest::newRow("banner") << QPoint(200, 205) << "Label4";
    // clang-format on
}

void TestForm1::whatIsHit()
{
    QFETCH(QPoint, point);
    QFETCH(QString, hit);

    const bool inShape = m_window.form()->mask().contains(point);
    QCOMPARE(inShape, !hit.isEmpty());
    if (inShape)
        QCOMPARE(m_window.form()->childAt(point)->objectName(), hit);
}

void TestForm1::drag_data()
{
    // clang-format off
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("travel");
    QTest::addColumn<QPoint>("moved");

    QTest::newRow("left on the body") << "Image1" << Qt::LeftButton << QPoint(37, -21) << QPoint(37, -21);
    QTest::newRow("right on the body") << "Image1" << Qt::RightButton << QPoint(-15, 40) << QPoint(-15, 40);
    QTest::newRow("on an icon, released off it") << "Image2" << Qt::LeftButton << QPoint(70, 60) << QPoint(0, 0);
    QTest::newRow("on a caption") << "Label1" << Qt::LeftButton << QPoint(30, 30) << QPoint(0, 0);
    // clang-format on
}

void TestForm1::drag()
{
    QFETCH(QString, pressed);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, travel);
    QFETCH(QPoint, moved);

    // The pointer's path in screen coordinates, in a few steps; each event goes
    // to the pressed control, as the pointer grab of a real press does.
    QWidget *widget = control(pressed.toLatin1());
    const QPoint start = m_window.form()->pos();
    const QPoint from = widget->mapToGlobal(QPoint(10, 5));
    sendMouse(widget, QEvent::MouseButtonPress, button, from);
    for (int step = 1; step <= 3; ++step)
        sendMouse(widget, QEvent::MouseMove, button, from + travel * step / 3);
    sendMouse(widget, QEvent::MouseButtonRelease, button, from + travel);
    QCOMPARE(m_window.form()->pos(), start + moved);

    // Released: the pointer moves on, the window stays.
    sendMouse(widget, QEvent::MouseMove, button, from + travel + QPoint(50, 50));
    QCOMPARE(m_window.form()->pos(), start + moved);
}

void TestForm1::openVideo()
{
    QTemporaryDir videos;
    const QString first = videos.filePath("first clip.mpg");
    const QString second = videos.filePath("second.avi");
    for (const QString &name : {first, second}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TImage *openIcon = control<TImage>("Image2");

    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        dialog->selectFile(first);
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::mouseClick(openIcon, Qt::LeftButton);
    QCOMPARE(QString::fromStdString(Job().InputFile), first);

    // Cancelled: the chosen video stays, and was offered again.
    QString offered;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        offered = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    QTest::mouseClick(openIcon, Qt::LeftButton);
    QCOMPARE(QString::fromStdString(Job().InputFile), first);
    QCOMPARE(offered, first);

    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        QVERIFY(dialog->nameFilters().join("").isEmpty()
                || dialog->nameFilters() == QStringList{"All Files (*)"});
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->selectFile(second);
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::mouseClick(openIcon, Qt::LeftButton);
    QCOMPARE(QString::fromStdString(Job().InputFile), second);
}

void TestForm1::convertHandsTheJobToTheLauncher()
{
    QTemporaryDir record;
    FakeEncoder encoder(m_window.work().path(), record.path());
    Job().InputFile = "/videos/a b.avi";

    QSignalSpy handled(m_window.form(), &TForm1::convertHandled);
    QTest::mouseClick(control("Image4"), Qt::LeftButton);
    QTest::mouseClick(control("Image4"), Qt::LeftButton);
    QTRY_COMPARE(handled.count(), 2);

    // Before any preset is confirmed the options are preset 1's; every press starts one more.
    QCOMPARE(int(m_window.launcher().commands.size()), 2);
    const QString work = m_window.work().path();
    const QString expected = "\"" + work + "/ffmpeg\" -i \"/videos/a b.avi\" " + Preset1Options
                             + " \"" + work + "/output.avi\"";
    QCOMPARE(QString::fromStdString(m_window.launcher().commands.back().text), expected);

    // A click on the caption over the camera's last rows starts nothing.
    const int begun = m_window.launchesUnderWay();
    QTest::mouseClick(control("Label3"), Qt::LeftButton);
    QCOMPARE(m_window.launchesUnderWay(), begun);
}

// Pressed through the window as the window system hands it out: a
// double-click comes as press, release, double-click, release, and only its
// first press and release are a click.
void TestForm1::iconActsOncePerClick_data()
{
    // clang-format off
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("doubleClick");

    for (const char *icon : {"Image2 folder", "Image3 tools", "Image4 camera", "Image5 close"}) {
        QTest::addRow("%s, click", icon) << QString(icon).section(' ', 0, 0) << false;
        QTest::addRow("%s, double-click", icon) << QString(icon).section(' ', 0, 0) << true;
    }
    // clang-format on
}

void TestForm1::iconActsOncePerClick()
{
    QFETCH(QString, icon);
    QFETCH(bool, doubleClick);

    QTemporaryDir record;
    FakeEncoder encoder(m_window.work().path(), record.path());
    const QPoint at = control(icon.toLatin1())->geometry().center();
    const auto press = [&] {
        if (doubleClick)
            QTest::mouseDClick(m_window.form()->windowHandle(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(m_window.form()->windowHandle(), Qt::LeftButton, {}, at);
    };

    int actions = 0;
    if (icon == "Image5") {
        // Ending the program needs its event loop running. The window's
        // closing would ask once more on its own, as the last one open.
        QuitCounter counter;
        qApp->installEventFilter(&counter);
        QApplication::setQuitOnLastWindowClosed(false);
        QTimer::singleShot(0, this, press);
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QApplication::setQuitOnLastWindowClosed(true);
        qApp->removeEventFilter(&counter);
        actions = counter.quits;
    } else {
        // Answers every dialog the clicks open, however many, and counts them.
        int dialogs = 0;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&dialogs] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                ++dialogs;
                dialog->done(QDialog::Rejected);
            }
        });
        answer.start(10);
        QSignalSpy handled(m_window.form(), &TForm1::convertHandled);
        press();
        if (icon == "Image4") {
            // Each press begins its launch at once; the launch ends later.
            QCOMPARE(m_window.launchesUnderWay(), 1);
            QTRY_COMPARE(handled.count(), 1);
        }
        actions = icon == "Image4" ? int(m_window.launcher().commands.size()) : dialogs;
    }
    QCOMPARE(actions, 1);
}

void TestForm1::encoderProblemsAreReported_data()
{
    // clang-format off
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("phrase");

    QTest::newRow("missing") << "missing" << "not found";
    QTest::newRow("dangling link") << "dangling" << "not found";
    QTest::newRow("a folder") << "folder" << "not a program";
    QTest::newRow("not executable") << "plain" << "not executable";
    // clang-format on
}

void TestForm1::encoderProblemsAreReported()
{
    QFETCH(QString, kind);
    QFETCH(QString, phrase);

    const QString encoder = m_window.work().filePath("ffmpeg");
    QVERIFY(makeBrokenEncoder(encoder, kind));

    QString message;
    whenShownSoon<QMessageBox>(m_window.form(), [&](QMessageBox *box) {
        message = box->text();
        box->accept();
    });
    QSignalSpy handled(m_window.form(), &TForm1::convertHandled);
    QTest::mouseClick(control("Image4"), Qt::LeftButton);
    QTRY_COMPARE(handled.count(), 1);
    QVERIFY2(message.contains(QDir::toNativeSeparators(encoder)), qPrintable(message));
    QVERIFY2(message.contains(phrase), qPrintable(message));
    QVERIFY(m_window.launcher().commands.empty());
    // Nothing changed: the user can put the encoder right and try again.
    QCOMPARE(QString::fromStdString(Job().WorkFolder), m_window.work().path());
}

void TestForm1::closeGlyphQuits()
{
    QTimer::singleShot(0, this, [this] {
        QTest::mouseClick(control("Image5"), Qt::LeftButton, {}, QPoint(8, 8));
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

// The shape the pictures carry as text is what their pixels show: every
// pixel of the window that is drawn opaque, and nothing else.
void TestForm1::shapeIsThePicturesOpaquePart()
{
    QImage drawn(m_window.form()->size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    const QList<TImage *> images =
        m_window.form()->findChildren<TImage *>(Qt::FindDirectChildrenOnly);
    for (const TImage *image : images) {
        painter.setClipRect(image->geometry());
        painter.drawImage(image->pos(), QImage(image->pictureFile()));
    }
    painter.end();
    QRegion opaque;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(drawn.pixel(x, y)) != 0)
                opaque += QRect(x, y, 1, 1);
    QCOMPARE(m_window.form()->mask(), opaque);
    // Read from the pictures, not worked out from their pixels.
    for (const TImage *image : images)
        QVERIFY(!shapeFromText(QImageReader(image->pictureFile()).text("Shape")).isEmpty());
    // Nothing is half see-through: the window is drawn and hit alike.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            QVERIFY(qAlpha(drawn.pixel(x, y)) == 0 || qAlpha(drawn.pixel(x, y)) == 255);
}

void TestForm1::firstFrameIsAnnounced()
{
    auto *form = new TForm1;
    QSignalSpy drawn(form, &TForm1::firstFrameDrawn);
    form->show();
    QVERIFY(drawn.wait());
    form->update();
    QTest::qWait(100);
    QCOMPARE(drawn.count(), 1);
    delete form;
}

// The main window makes the settings dialog itself, once its first frame is
// drawn: hidden, its own child, preset 1 chosen; and the program's icon.
void TestForm1::settingsDialogFollowsTheFirstFrame()
{
    QApplication::setWindowIcon(QIcon());
    auto *form = new TForm1;
    QVERIFY(!form->findChild<TForm2 *>());
    QSignalSpy drawn(form, &TForm1::firstFrameDrawn);
    form->show();
    QVERIFY(drawn.wait());
    QTRY_VERIFY(form->findChild<TForm2 *>());
    const auto dialogs = form->findChildren<TForm2 *>();
    QCOMPARE(dialogs.size(), 1);
    TForm2 *dialog = dialogs.first();
    QCOMPARE(form->settingsDialog(), dialog);
    QVERIFY(dialog->isHidden());
    QVERIFY(dialog->radioButton(1)->isChecked());
    QCOMPARE(dialog->descriptionLine(1)->text(), QStringLiteral("Resolution: 320x240"));
    QVERIFY(!QApplication::windowIcon().isNull());
    delete form;
}

namespace {

// A drag as a file manager makes it: one URL per dragged item.
std::unique_ptr<QMimeData> dragOf(const QList<QUrl> &urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

// Drags the data over the handheld's screen and drops it; true when the
// window accepted the drag.
bool dragAndDrop(QWidget *window, const QMimeData *data)
{
    const QPoint at(230, 180);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    // Dropped all the same, as a careless sender might: still refused.
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return enter.isAccepted();
}

}  // namespace

void TestForm1::dropOneFile()
{
    QTemporaryDir videos;
    const QString video = videos.filePath("dropped clip.mpg");
    QVERIFY(QFile(video).open(QIODevice::WriteOnly));
    QVERIFY(m_window.form()->acceptDrops());

    QVERIFY(dragAndDrop(m_window.form(), dragOf({QUrl::fromLocalFile(video)}).get()));
    QCOMPARE(QString::fromStdString(Job().InputFile), video);

    // The next conversion carries it, as after Open Video.
    QTemporaryDir record;
    FakeEncoder encoder(m_window.work().path(), record.path());
    QSignalSpy handled(m_window.form(), &TForm1::convertHandled);
    QTest::mouseClick(control("Image4"), Qt::LeftButton);
    QTRY_COMPARE(handled.count(), 1);
    QCOMPARE(int(m_window.launcher().commands.size()), 1);
    const QString command = QString::fromStdString(m_window.launcher().commands.back().text);
    QVERIFY(command.contains(" -i \"" + video + "\" "));

    // And Open Video offers it next time.
    QString offered;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        offered = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    QTest::mouseClick(control("Image2"), Qt::LeftButton);
    QCOMPARE(offered, video);
    QCOMPARE(QString::fromStdString(Job().InputFile), video);
}

void TestForm1::dropRefused_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("items");  // local names in a fresh folder, or URLs

    QTest::newRow("two files") << QStringList{"a.avi", "b.avi"};
    QTest::newRow("a folder") << QStringList{"clips/"};
    QTest::newRow("a web address") << QStringList{"https://example.org/clip.avi"};
    QTest::newRow("a file on another machine") << QStringList{"sftp://host/clip.avi"};
    QTest::newRow("a file that is not there") << QStringList{"gone.avi!"};
    QTest::newRow("no file at all") << QStringList{};
    // clang-format on
}

void TestForm1::dropRefused()
{
    QFETCH(QStringList, items);
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const QString &item : items) {
        if (item.contains("://")) {
            urls << QUrl(item);
        } else if (item.endsWith('/')) {
            QVERIFY(QDir(dir.path()).mkdir(item));
            urls << QUrl::fromLocalFile(dir.filePath(item.chopped(1)));
        } else if (item.endsWith('!')) {
            urls << QUrl::fromLocalFile(dir.filePath(item.chopped(1)));
        } else {
            QVERIFY(QFile(dir.filePath(item)).open(QIODevice::WriteOnly));
            urls << QUrl::fromLocalFile(dir.filePath(item));
        }
    }
    Job().InputFile = "/videos/before.avi";
    auto data = dragOf(urls);
    if (items.isEmpty())
        data->setText("just some text");

    QVERIFY(!dragAndDrop(m_window.form(), data.get()));
    QCOMPARE(Job().InputFile, std::string("/videos/before.avi"));
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
