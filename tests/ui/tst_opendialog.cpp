// SPDX-License-Identifier: GPL-3.0-or-later
// Where the Open Video dialog opens and how large: the decision, row by
// row, and the dialog Open Video shows on scaled screens, all at 200 %: two
// too low for it, 1280x800 and 800x600 beside it, and 2560x1600 below.
#include <QtTest>

#include <QFileDialog>
#include <QScreen>

#include "ConversionJob.h"
#include "ModalGuard.h"
#include "ScreenPlacement.h"
#include "TOpenDialog.h"
#include "Unit1.h"

class TestOpenDialog : public QObject
{
    Q_OBJECT

private slots:
    void placeOver_data();
    void placeOver();
    void dialogFitsTheHandheldsScreen_data();
    void dialogFitsTheHandheldsScreen();

private:
    ModalGuard m_guard;  // fails and closes a dialog nobody answers
};

void TestOpenDialog::placeOver_data()
{
    // clang-format off
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QMargins>("frame");  // left, top, right, bottom
    QTest::addColumn<QRect>("over");      // the main window's frame
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");  // the frame's top-left corner, the dialog's own size

    // The file dialog likes 624x412; the handheld is 466x289. At 200 % a
    // 1280x800 screen is 640x400, where the handheld lies at 174,111.
    const QSize dialog(624, 412);
    const QSize small(300, 200);
    const QMargins none;
    const QMargins openbox(1, 10, 1, 1);
    QTest::newRow("fits: centred on the handheld")
        << dialog << small << QMargins(1, 20, 1, 1) << QRect(224, 145, 466, 289)
        << QRect(0, 0, 1024, 768) << QRect(144, 73, 624, 412);
    QTest::newRow("200 %, no frame: as tall as the screen, moved inside")
        << dialog << small << none << QRect(174, 111, 466, 289)
        << QRect(0, 0, 640, 400) << QRect(16, 0, 624, 400);
    QTest::newRow("200 %, a frame: the frame as tall as the screen")
        << dialog << small << openbox << QRect(174, 111, 466, 289)
        << QRect(0, 0, 640, 400) << QRect(14, 0, 624, 389);
    QTest::newRow("a panel at the top")
        << dialog << small << none << QRect(400, 40, 466, 289)
        << QRect(0, 30, 1280, 770) << QRect(321, 30, 624, 412);
    QTest::newRow("second screen to the right")
        << dialog << small << none << QRect(1500, 300, 466, 289)
        << QRect(1280, 0, 1024, 768) << QRect(1421, 239, 624, 412);
    QTest::newRow("handheld near the right edge")
        << dialog << small << none << QRect(800, 100, 466, 289)
        << QRect(0, 0, 1024, 768) << QRect(400, 39, 624, 412);
    QTest::newRow("a small dialog")
        << QSize(200, 100) << QSize(100, 50) << none << QRect(224, 145, 466, 289)
        << QRect(0, 0, 1024, 768) << QRect(357, 239, 200, 100);
    QTest::newRow("never below the minimum: the top left inside")
        << dialog << QSize(420, 250) << none << QRect(0, 0, 466, 289)
        << QRect(0, 0, 400, 300) << QRect(0, 0, 420, 300);
    // clang-format on
}

void TestOpenDialog::placeOver()
{
    QFETCH(QSize, wanted);
    QFETCH(QSize, minimum);
    QFETCH(QMargins, frame);
    QFETCH(QRect, over);
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    QCOMPARE(::placeOver(wanted, minimum, frame, over, available), placed);
}

void TestOpenDialog::dialogFitsTheHandheldsScreen_data()
{
    // clang-format off
    QTest::addColumn<QPoint>("handheld");  // where the main window is moved to
    QTest::addColumn<QRect>("screen");     // the area of the screen that holds it, in units
    QTest::addColumn<bool>("fills");       // the screen is too low for the dialog

    QTest::newRow("1280x800, designed place") << QPoint(224, 145) << QRect(0, 0, 640, 400) << true;
    QTest::newRow("1280x800, at the left edge") << QPoint(0, 50) << QRect(0, 0, 640, 400) << true;
    QTest::newRow("800x600 beside it") << QPoint(1290, 5) << QRect(1280, 0, 400, 300) << true;
    QTest::newRow("2560x1600 below") << QPoint(300, 1100) << QRect(0, 800, 1280, 800) << false;
    // clang-format on
}

// Where a screen is too low for the dialog's 408 units and more, the
// dialog fills its height; where it has room, it is centred on the
// handheld. Either way it lies inside the screen, over the handheld, with
// the frame the window system gave it.
void TestOpenDialog::dialogFitsTheHandheldsScreen()
{
    QFETCH(QPoint, handheld);
    QFETCH(QRect, screen);
    QFETCH(bool, fills);

    Job() = ConversionJob{};
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.move(handheld);
    QTRY_COMPARE(form.screen()->availableGeometry(), screen);

    QRect frame;
    QRect inner;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        QWidget *dialog = form.openDialog()->dialog();
        if (!dialog || QApplication::activeModalWidget() != dialog
            || !QTest::qWaitForWindowExposed(dialog))
            return;
        answer.stop();
        // Placed once drawn, with its frame: once the frame is there.
        QTRY_VERIFY(dialog->frameGeometry() != dialog->geometry());
        frame = dialog->frameGeometry();
        inner = dialog->geometry();
        static_cast<QDialog *>(dialog)->reject();
    });
    answer.start(5);
    QTest::mouseClick(form.findChild<QWidget *>("Image2"), Qt::LeftButton);

    QVERIFY(!frame.isEmpty());
    QVERIFY2(screen.contains(frame), qPrintable(QDebug::toString(frame)));
    if (fills) {
        QCOMPARE(frame.height(), screen.height());
    } else {
        const QPoint offCentre = frame.center() - form.frameGeometry().center();
        QVERIFY2(qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1,
                 qPrintable(QDebug::toString(frame)));
    }
    QCOMPARE(frame.size() - inner.size(), QSize(2, 2));  // the offscreen window system's frame
    QVERIFY2(frame.contains(form.frameGeometry().center()), qPrintable(QDebug::toString(frame)));
}

// Two screens the offscreen window system is told of, scaled as on a
// 200 % desktop, before the application is made.
int main(int argc, char *argv[])
{
    QTemporaryDir config;
    const QString file = config.filePath("screens.json");
    {
        QFile json(file);
        if (!json.open(QIODevice::WriteOnly))
            return 2;
        json.write(R"({"windowFrameMargins": true, "screens": [
            {"name": "A", "x": 0, "y": 0, "width": 1280, "height": 800,
             "logicalDpi": 96, "logicalBaseDpi": 96},
            {"name": "B", "x": 1280, "y": 0, "width": 800, "height": 600,
             "logicalDpi": 96, "logicalBaseDpi": 96},
            {"name": "C", "x": 0, "y": 800, "width": 2560, "height": 1600,
             "logicalDpi": 96, "logicalBaseDpi": 96}
        ]})");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    TestOpenDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_opendialog.moc"
