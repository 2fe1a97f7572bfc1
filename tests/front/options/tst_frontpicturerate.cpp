// SPDX-License-Identifier: GPL-3.0-or-later
// The picture's rate FFmpeg is told to write, read from its command.

#include <QtTest>

#include "options/PictureRate.h"

// Reads the output's picture rate from a full FFmpeg command given as one line. Each row expects
// either a number of pictures per second or none, written as -1. The rows cover the forms a rate
// can take, and the places where -r does not set one for the output.
class TestPictureRate : public QObject
{
    Q_OBJECT

private slots:
    void pictureRate_data();
    void pictureRate();
};

void TestPictureRate::pictureRate_data()
{
    // clang-format off
    QTest::addColumn<QString>("command");  // the arguments FFmpeg is run with
    QTest::addColumn<double>("rate");      // -1: none

    QTest::newRow("the program's preset")
        << "-n -i /v/clip.mp4 -vcodec libxvid -r 30 -s 320x240 -fps_mode cfr o.avi" << 30.0;
    QTest::newRow("a fraction") << "-i a.mp4 -r 30000/1001 o.avi" << 30000.0 / 1001;
    QTest::newRow("a decimal, for the picture alone") << "-i a.mp4 -r:v 12.5 o.avi" << 12.5;
    QTest::newRow("a name") << "-i a.mp4 -r pal o.avi" << 25.0;
    QTest::newRow("the last one counts") << "-i a.mp4 -r 25 -r 30 o.avi" << 30.0;
    QTest::newRow("no rate asked") << "-i a.mp4 -vcodec mpeg4 o.avi" << -1.0;
    // -r before -i describes how the input is read and says nothing about the output.
    QTest::newRow("the input's rate only") << "-r 10 -i a.mp4 -vcodec mpeg4 o.avi" << -1.0;
    QTest::newRow("no picture") << "-i a.mp4 -vn -r 30 o.avi" << -1.0;
    QTest::newRow("not a rate") << "-i a.mp4 -r fast o.avi" << -1.0;
    QTest::newRow("nothing per second") << "-i a.mp4 -r 0 o.avi" << -1.0;
    // As the last argument, -r has no value and stands where FFmpeg expects the output.
    QTest::newRow("-r is the output's name") << "-i a.mp4 -r" << -1.0;
    // clang-format on
}

void TestPictureRate::pictureRate()
{
    QFETCH(QString, command);
    QFETCH(double, rate);

    std::vector<std::string> arguments;
    for (const QString &argument : command.split(' '))
        arguments.push_back(argument.toStdString());
    const std::optional<double> read = pictureRateOf(arguments);
    // The column's -1 is below zero, so one comparison covers both whether a rate is expected and
    // whether one was found.
    QCOMPARE(read.has_value(), rate > 0);
    if (rate > 0)
        QCOMPARE(*read, rate);
}

QTEST_APPLESS_MAIN(TestPictureRate)
#include "tst_frontpicturerate.moc"
