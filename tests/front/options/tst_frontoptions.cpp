// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "ArgumentLists.h"
#include "options/ClassicOptions.h"
#include "ClassicTranslations.h"

namespace {

// Checks the translation of classic options into an FFmpeg command, and the helpers that find the
// output, the inputs and single flags in an argument list. Most rows are written as one text and
// split at spaces here, with empty parts dropped. A row that needs an empty argument or a space
// inside a path must therefore build its list itself. Each test converts to standard strings for
// the call and back to Qt's for the comparison, so a failure prints readable lists.
QStringList words(const QString &text)
{
    return text.split(' ', Qt::SkipEmptyParts);
}

}  // namespace

class TestFrontOptions : public QObject
{
    Q_OBJECT

private slots:
    void translation_data();
    void translation();
    void outputFile_data();
    void outputFile();
    void readOnce_data();
    void readOnce();
};

// The encoder's name decides what -vcodec xvid becomes: libxvid, or mpeg4 with a longer set of
// options of its own. Since whole lists are compared, the order of the added options is part of
// what the rows fix.
void TestFrontOptions::translation_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("classic");
    QTest::addColumn<QString>("xvidEncoder");
    QTest::addColumn<bool>("canAsk");
    QTest::addColumn<QStringList>("expected");

    // The table the Windows build's tests run through the built front too.
    for (const ClassicTranslation &row : classicTranslations())
        QTest::newRow(row.name) << toQt(row.classic) << QString(row.xvidEncoder) << row.canAsk << toQt(row.expected);

    // A dot with no digits after it ends the number: "150." is 150 kbit/s,
    // and FFmpeg refuses "150.k".
    QTest::newRow("-b ending in a dot")
        << words("-i a -b 150. o") << "libxvid" << true << words("-i a -b:v 150k -fps_mode cfr o");
    // The dot goes and kb shrinks to k: 128.kb becomes 128k.
    QTest::newRow("-ab with a dot before its letters")
        << words("-i a -ab 128.kb o") << "libxvid" << true
        << words("-i a -b:a 128k -fps_mode cfr o");
    // The rate is used three times, so the dot must be gone before the others are derived: 150.
    // gives -b:v 150k, -maxrate 150k and -bufsize 300k, twice the rate.
    QTest::newRow("mpeg4 at a rate ending in a dot")
        << words("-i a -vcodec xvid -b 150. o") << "mpeg4" << true
        << words("-i a -vcodec mpeg4 -vtag XVID -b:v 150k -g 300 -mbd rd -trellis 1 "
                 "-flags +mv4+aic -cmp 2 -subcmp 2 -threads:v 2 -maxrate 150k -bufsize 300k -fps_mode cfr o");
    // The user's own thread count for the encoder, in either form, stays
    // theirs; a count for the decoder, before the input, is not for it.
    QTest::newRow("libxvid with the user's -threads")
        << words("-i a -vcodec xvid -threads 1 o") << "libxvid" << true
        << words("-i a -vcodec libxvid -vtag XVID -threads 1 -g 300 -trellis 1 -flags +mv4+aic -fps_mode cfr o");
    // No -b is given here, so -maxrate and -bufsize are missing too; they come only with a rate.
    QTest::newRow("mpeg4 with the user's -threads:v")
        << words("-i a -vcodec xvid -threads:v 8 o") << "mpeg4" << true
        << words("-i a -vcodec mpeg4 -vtag XVID -threads:v 8 -g 300 -mbd rd -trellis 1 "
                 "-flags +mv4+aic -cmp 2 -subcmp 2 -fps_mode cfr o");
    // The count before -i belongs to the input, so the encoder still gets its own -threads:v 4.
    QTest::newRow("libxvid with the decoder's -threads")
        << words("-threads 2 -i a -vcodec xvid o") << "libxvid" << true
        << words("-threads 2 -i a -vcodec libxvid -vtag XVID -g 300 -trellis 1 -flags +mv4+aic -threads:v 4 "
                 "-fps_mode cfr o");
    // clang-format on
}

void TestFrontOptions::translation()
{
    QFETCH(QStringList, classic);
    QFETCH(QString, xvidEncoder);
    QFETCH(bool, canAsk);
    QFETCH(QStringList, expected);

    // No facts of the source are set, so the rows written out above expect no -vf.
    TranslationSettings settings;
    settings.xvidEncoder = xvidEncoder.toStdString();
    settings.canAskBeforeOverwrite = canAsk;
    QCOMPARE(toQt(translateClassicOptions(toStd(classic), settings)), expected);
}

// The output is the last argument, provided that an input was given and that this argument is
// neither an option, an option's value nor a lone dash. Otherwise the answer is empty.
void TestFrontOptions::outputFile_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("conversion") << words("-i a -r 30 /w/output.avi") << "/w/output.avi";
    QTest::newRow("translated") << words("-n -i a -fps_mode cfr o.avi") << "o.avi";
    QTest::newRow("translated, picture delayed")
        << words("-n -i a -vcodec libxvid -vtag XVID -g 300 -trellis 1 -flags +mv4+aic -threads:v 4 -fps_mode cfr "
                 "-vf setpts=PTS+1105/48000/TB -avoid_negative_ts disabled o.avi")
        << "o.avi";
    QTest::newRow("spaces") << QStringList{"-i", "a", "/w d/output.avi"} << "/w d/output.avi";
    // 30 is taken by -r, so no argument is left to be the output.
    QTest::newRow("ends with an option's value") << words("-i a -r 30") << "";
    QTest::newRow("only an input") << words("-i a") << "";
    QTest::newRow("ends with an option") << words("-i a -y") << "";
    QTest::newRow("no input") << words("-version") << "";
    // A lone dash is FFmpeg's standard output, so there is no file to name.
    QTest::newRow("stdout") << words("-i a -f avi -") << "";
    QTest::newRow("nothing") << QStringList() << "";
    // clang-format on
}

void TestFrontOptions::outputFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(outputFileOf(toStd(arguments))), expected);
}

// Inputs and flags are read by the translation's own table of options that
// take a value, as FFmpeg reads them.
void TestFrontOptions::readOnce_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<bool>("yes");  // -y given as an option
    QTest::addColumn<bool>("no");   // -n given as an option
    QTest::addColumn<QStringList>("withoutYes");

    // An option that takes a value takes whatever comes next. The first -i takes the empty text
    // and the second takes -n, so both are inputs, -n does not count as a flag, and only -y is
    // removed.
    QTest::newRow("flags and an empty input")
        << QStringList{"-y", "-re", "-i", "", "-i", "-n", "-b", "150", "out.avi"} << QStringList{"", "-n"} << true
        << false << QStringList{"-re", "-i", "", "-i", "-n", "-b", "150", "out.avi"};
    // -vf takes -y as its value, so it is neither reported as a flag nor removed.
    QTest::newRow("-y as a filter's value") << words("-i a -vf -y o.avi") << QStringList{"a"} << false << false
                                            << words("-i a -vf -y o.avi");
    QTest::newRow("-n first") << words("-n -i a o.avi") << QStringList{"a"} << false << true
                              << words("-n -i a o.avi");
    // An -i with nothing behind it gives no input, but it stays in the list when -y is taken out.
    QTest::newRow("-i at the end") << words("-y -i") << QStringList{} << true << false << words("-i");
    QTest::newRow("nothing") << QStringList() << QStringList() << false << false << QStringList();
    // clang-format on
}

void TestFrontOptions::readOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, inputs);
    QFETCH(bool, yes);
    QFETCH(bool, no);
    QFETCH(QStringList, withoutYes);

    QCOMPARE(toQt(inputFilesOf(toStd(arguments))), inputs);
    // value(0) gives an empty string for an empty list, so having no input is expected to read the
    // same as a first input that is empty.
    QCOMPARE(QString::fromStdString(firstInputOf(toStd(arguments))), inputs.value(0));
    QCOMPARE(hasOption(toStd(arguments), "-y"), yes);
    QCOMPARE(hasOption(toStd(arguments), "-n"), no);
    QCOMPARE(toQt(withoutOption(toStd(arguments), "-y")), withoutYes);
}

QTEST_APPLESS_MAIN(TestFrontOptions)
#include "tst_frontoptions.moc"
