// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "ConversionJob.h"
#include "FakeEncoder.h"
#include "RecordingLauncher.h"
#include "StressDriver.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

// The same run every time unless VEXOR_STRESS_SEED asks for another one.
constexpr quint32 DefaultSeed = 20261215;
constexpr int DefaultGestures = 1000;

quint32 seed()
{
    bool ok = false;
    const quint32 chosen = qEnvironmentVariable("VEXOR_STRESS_SEED").toUInt(&ok);
    return ok ? chosen : DefaultSeed;
}

int gestures()
{
    bool ok = false;
    const int chosen = qEnvironmentVariableIntValue("VEXOR_STRESS_GESTURES", &ok);
    return ok && chosen > 0 ? chosen : DefaultGestures;
}

}  // namespace

// Both windows used at random for a few thousand events: nothing may crash
// or hang, and the job must hold exactly what the clicks chose.
class TestStress : public QObject
{
    Q_OBJECT

private slots:
    void randomUse();
};

void TestStress::randomUse()
{
    const quint32 runSeed = seed();
    qInfo("seed %u (VEXOR_STRESS_SEED=%u repeats this run)", runSeed, runSeed);

    QTemporaryDir work, record, videos;
    QVERIFY(work.isValid() && record.isValid() && videos.isValid());
    QDir::setCurrent(work.path());
    FakeEncoder encoder(work.path(), record.path());

    // Names with spaces, accents and shell characters, one in a folder of its own.
    QVERIFY(QDir(videos.path()).mkdir(QStringLiteral("more clips")));
    QStringList files;
    for (const char *name : {"clip.mpg", "two words.avi", "Ünïcödé.mp4", "[x] $HOME & it's.mkv",
                             "more clips/inner.mov"}) {
        files << videos.filePath(QString::fromUtf8(name));
        QFile file(files.last());
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(files.last()));
    }

    Job() = ConversionJob{};
    TForm1 form1;
    TForm2 &form2 = *form1.settingsDialog();
    RecordingLauncher launcher;
    form1.setLauncher(&launcher);
    form1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form1));

    StressDriver driver({&form1, &form2, &launcher, QDir::currentPath(), record.path(), files},
                        runSeed);
    driver.run(gestures());
    qInfo("%s", qPrintable(driver.summary()));
    QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    // A run whose pointer missed every control would agree with its account
    // all the way and prove nothing: each action must have been done often.
    const StressDriver::Done done = driver.done();
    const int often = gestures() / 100;
    QVERIFY2(done.drags >= often, qPrintable(driver.summary()));
    QVERIFY2(done.settingsShown >= often, qPrintable(driver.summary()));
    QVERIFY2(done.filesChosen >= often, qPrintable(driver.summary()));
    QVERIFY2(done.conversions >= often, qPrintable(driver.summary()));
    QVERIFY2(done.messages >= often, qPrintable(driver.summary()));

    // After all that the close cross still ends the program.
    QTimer::singleShot(0, this, [&form1] {
        QTest::mouseClick(form1.findChild<QWidget *>(QStringLiteral("Image5")), Qt::LeftButton, {},
                          QPoint(8, 8));
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
