// SPDX-License-Identifier: GPL-3.0-or-later
// What the window tells and where it goes: the icons' tooltips and
// accessible names after each choice, the video given on the command line,
// the folder the first file dialog opens in, and the place inside the screen.
#include <QtTest>

#include <QAccessible>
#include <QFileDialog>
#include <QRadioButton>
#include <QPushButton>

#include "ConversionJob.h"
#include "DroppedVideo.h"
#include "ModalGuard.h"
#include "ScopedEnv.h"
#include "ScreenPlacement.h"
#include "TOpenDialog.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WhenShown.h"

class TestChoices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void iconsTellTheChoices();
    void argumentVideo_data();
    void argumentVideo();
    void firstDialogOpensInTheVideosFolder();
    void placeInside_data();
    void placeInside();

private:
    std::unique_ptr<QTemporaryDir> m_work;
    ModalGuard m_guard;  // fails and closes a dialog nobody answers
};

namespace {

// Each icon's tooltip, and its name as a screen reader gets it through Qt's
// accessibility interface.
QStringList told(TForm1 &form)
{
    // Where tooltip and accessible name agree, one text stands for both. Where they differ, the
    // two are joined as "A | read: B", which matches no expected text and shows both in the
    // failure message. An icon without an accessible interface reads as "(none)".
    QStringList texts;
    for (const char *name : {"Image2", "Image3", "Image4"}) {
        QWidget *icon = form.findChild<QWidget *>(name);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(icon);
        const QString said = accessible ? accessible->text(QAccessible::Name) : QString("(none)");
        texts << (icon->toolTip() == said ? said : icon->toolTip() + " | read: " + said);
    }
    return texts;
}

}  // namespace

void TestChoices::init()
{
    Job() = ConversionJob{};
    // The new folder is made before the assignment deletes the previous one, which stays the
    // current directory until the next line moves on. The forms must be built after that move,
    // since the texts they show are expected to name this folder.
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(m_work->path()));
}

void TestChoices::iconsTellTheChoices()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString output = m_work->filePath("output.avi");
    QCOMPARE(told(form),
             (QStringList{"Open Video: no video chosen yet", "Video Settings: Very Good Quality",
                          "Convert Video: choose a video first; it will write " + output}));

    QTemporaryDir videos;
    const QString video = videos.filePath("holiday clip.mp4");
    QVERIFY(QFile(video).open(QIODevice::WriteOnly));
    whenShownSoon<QFileDialog>(&form, [&](QFileDialog *dialog) {
        dialog->selectFile(video);
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::mouseClick(form.findChild<QWidget *>("Image2"), Qt::LeftButton);
    QCOMPARE(told(form),
             (QStringList{"Open Video: " + video + " chosen", "Video Settings: Very Good Quality",
                          "Convert Video: writes " + output
                              + " from holiday clip.mp4, Very Good Quality"}));

    whenShownSoon<TForm2>(&form, [](TForm2 *dialog) {
        dialog->radioButton(4)->setChecked(true);
        dialog->findChild<QPushButton *>("SpeedButton1")->click();
    });
    QTest::mouseClick(form.findChild<QWidget *>("Image3"), Qt::LeftButton);
    QCOMPARE(told(form), (QStringList{"Open Video: " + video + " chosen",
                                      "Video Settings: Good Video / Average Sound",
                                      "Convert Video: writes " + output
                                          + " from holiday clip.mp4, Good Video / Average Sound"}));
}

void TestChoices::argumentVideo_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");  // "<dir>" is a folder with "clip.mp4" and "sub/" in it
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("ignored");

    QTest::newRow("nothing") << QStringList{} << "" << QStringList{};
    QTest::newRow("a video") << QStringList{"<dir>/clip.mp4"} << "<dir>/clip.mp4" << QStringList{};
    QTest::newRow("a file URL") << QStringList{"file://<dir>/clip.mp4"} << "<dir>/clip.mp4" << QStringList{};
    QTest::newRow("a folder") << QStringList{"<dir>/sub"} << ""
                              << QStringList{"<dir>/sub: not a file"};
    QTest::newRow("a missing file") << QStringList{"<dir>/gone.mp4"} << ""
                                    << QStringList{"<dir>/gone.mp4: no such file"};
    // The same file twice still counts as two: none is chosen, and the reason is given once for
    // each argument.
    QTest::newRow("two videos") << QStringList{"<dir>/clip.mp4", "<dir>/clip.mp4"} << ""
                                << QStringList{"<dir>/clip.mp4: only one video can be opened at a time",
                                               "<dir>/clip.mp4: only one video can be opened at a time"};
    // clang-format on
}

void TestChoices::argumentVideo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, chosen);
    QFETCH(QStringList, ignored);

    QTemporaryDir dir;
    QVERIFY(QFile(dir.filePath("clip.mp4")).open(QIODevice::WriteOnly));
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    arguments.replaceInStrings("<dir>", dir.path());
    ignored.replaceInStrings("<dir>", dir.path());
    chosen.replace("<dir>", dir.path());

    QStringList reasons;
    QCOMPARE(::argumentVideo(arguments, reasons), chosen);
    QCOMPARE(reasons, ignored);

    // The window chooses it as a drop would, and tells so.
    if (!chosen.isEmpty()) {
        TForm1 form;
        form.chooseVideo(chosen);
        QCOMPARE(QString::fromStdString(Job().InputFile), chosen);
        QCOMPARE(form.findChild<QWidget *>("Image2")->toolTip(),
                 "Open Video: " + chosen + " chosen");
    }
}

// The command on PATH names the videos folder when it starts the program
// from the menu: the first showing opens there, later ones where the chosen
// video lies, with it selected.
void TestChoices::firstDialogOpensInTheVideosFolder()
{
    QTemporaryDir videos;
    const QString video = videos.filePath("clip.mp4");
    QVERIFY(QFile(video).open(QIODevice::WriteOnly));
    // Set before the dialog is made and kept to the end of the test, so the variable is there for
    // both showings.
    ScopedEnv folder("VEXOR_OPEN_FOLDER", QFile::encodeName(videos.path()));
    QWidget parent;
    TOpenDialog dialog(&parent);

    QString opened;
    whenShownSoon<QFileDialog>(&parent, [&](QFileDialog *shown) {
        // Read before selectFile(), which moves the dialog to the file's folder by itself and
        // would hide a wrong starting place.
        opened = shown->directory().absolutePath();
        shown->selectFile(video);
        static_cast<QDialog *>(shown)->accept();
    });
    QVERIFY(dialog.Execute());
    QCOMPARE(opened, videos.path());
    QCOMPARE(dialog.FileName(), video);

    QString offered;
    whenShownSoon<QFileDialog>(&parent, [&](QFileDialog *shown) {
        // value(0) gives an empty string when nothing is selected, so a missing offer fails the
        // comparison below instead of stopping the program.
        offered = shown->selectedFiles().value(0);
        shown->reject();
    });
    QVERIFY(!dialog.Execute());
    QCOMPARE(offered, video);
}

void TestChoices::placeInside_data()
{
    // clang-format off
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");

    // The main window's 466x289 and the settings dialog's 512x200 with a
    // 20-pixel title bar, at their designed places, on screens seen at a scale.
    QTest::newRow("fits: stays") << QRect(224, 145, 466, 289) << QRect(0, 0, 1280, 800) << QPoint(224, 145);
    // The right edge would be 224 + 466 = 690, past 640, so x becomes 640 - 466 = 174. The bottom
    // would be 145 + 289 = 434, past 400, so y becomes 111.
    QTest::newRow("1280x800 at 200 %") << QRect(224, 145, 466, 289) << QRect(0, 0, 640, 400) << QPoint(174, 111);
    QTest::newRow("800x600 at 100 %") << QRect(224, 145, 466, 289) << QRect(0, 0, 800, 600) << QPoint(224, 145);
    // Each axis is settled on its own: x moves to 640 - 512 = 128, while y stays because 150 + 220
    // = 370 fits in 400.
    QTest::newRow("dialog at 200 %") << QRect(253, 150, 512, 220) << QRect(0, 0, 640, 400) << QPoint(128, 150);
    QTest::newRow("a panel at the top") << QRect(224, 10, 466, 289) << QRect(0, 30, 1280, 770) << QPoint(224, 30);
    QTest::newRow("a panel at the bottom") << QRect(224, 145, 466, 289) << QRect(0, 0, 640, 380)
                                           << QPoint(174, 91);
    // Edges count from the screen's own origin: 1500 + 466 = 1966 is inside 1280 + 1024 = 2304, so
    // x stays, and y becomes 768 - 289 = 479.
    QTest::newRow("second screen to the right") << QRect(1500, 700, 466, 289) << QRect(1280, 0, 1024, 768)
                                                << QPoint(1500, 479);
    QTest::newRow("left of the screen") << QRect(-50, 100, 466, 289) << QRect(0, 0, 800, 600) << QPoint(0, 100);
    // Lining up the far edges would give 320 - 466 = -146 and 240 - 289 = -49. The top left corner
    // wins, so the window's start stays visible.
    QTest::newRow("larger than the screen") << QRect(224, 145, 466, 289) << QRect(0, 0, 320, 240)
                                            << QPoint(0, 0);
    // clang-format on
}

void TestChoices::placeInside()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    QCOMPARE(::placeInside(frame, available), placed);
}

// Makes the QApplication that widgets need before any test runs.
QTEST_MAIN(TestChoices)
#include "tst_choices.moc"
