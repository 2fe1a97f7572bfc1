// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "ArgumentLists.h"
#include "EncoderCommand.h"
#include "QualityPresets.h"

// Checks the command that encoderCommand builds from a ConversionJob, both as one line of text and
// as a list of arguments. Each function ending in _data fills a table, and Qt Test runs the
// function of the same name once per row, which fetches its columns by name and compares. The last
// test takes the text for preset 3 apart by length instead. Nothing is started and no file is
// touched. The declaration here lets a CommandStyle travel through a table column.
Q_DECLARE_METATYPE(CommandStyle)

namespace {

// The rows built on this follow a changed preset, but preset3Lengths also counts its characters
// and has to be changed with it.
const std::string Preset3 = qualityPreset(3).options;

}  // namespace

class TestEncoderCommand : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void arguments_data();
    void arguments();
    void preset3Lengths();
};

void TestEncoderCommand::text_data()
{
    // clang-format off
    QTest::addColumn<CommandStyle>("style");
    // QFETCH finds a column by this name and type, so both must match those in text().
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("expected");

    const auto W = CommandStyle::Windows;
    const auto P = CommandStyle::Posix;
    const QString opts = "-r 30";

    QTest::newRow("windows ordinary") << W << "C:\\Video" << "C:\\in.mpg" << opts
        << R"("C:\Video\ffmpeg.exe" -i "C:\in.mpg" -r 30 "C:\Video\output.avi")";
    QTest::newRow("posix ordinary") << P << "/home/u" << "/home/u/in.mpg" << opts
        << R"("/home/u/ffmpeg" -i "/home/u/in.mpg" -r 30 "/home/u/output.avi")";
    QTest::newRow("windows no video chosen") << W << "C:\\V" << "" << opts
        << R"("C:\V\ffmpeg.exe" -i "" -r 30 "C:\V\output.avi")";
    QTest::newRow("posix no video chosen") << P << "/v" << "" << opts
        << R"("/v/ffmpeg" -i "" -r 30 "/v/output.avi")";
    // Empty options leave two spaces in a row: the one before them and the one after them are both
    // still written.
    QTest::newRow("windows no preset confirmed") << W << "C:\\V" << "C:\\a.avi" << ""
        << R"("C:\V\ffmpeg.exe" -i "C:\a.avi"  "C:\V\output.avi")";
    QTest::newRow("posix no preset confirmed") << P << "/v" << "/a.avi" << ""
        << R"("/v/ffmpeg" -i "/a.avi"  "/v/output.avi")";
    // The separator is added even when the folder already ends in one, so "C:\" gives
    // "C:\\ffmpeg.exe" in the text, and "/" gives "//ffmpeg" in the next row.
    QTest::newRow("windows drive root") << W << "C:\\" << "C:\\a.avi" << opts
        << R"("C:\\ffmpeg.exe" -i "C:\a.avi" -r 30 "C:\\output.avi")";
    QTest::newRow("posix root") << P << "/" << "/a.avi" << opts
        << R"("//ffmpeg" -i "/a.avi" -r 30 "//output.avi")";
    QTest::newRow("windows spaces") << W << "C:\\My Videos" << "C:\\My Videos\\a b.avi" << opts
        << R"("C:\My Videos\ffmpeg.exe" -i "C:\My Videos\a b.avi" -r 30 "C:\My Videos\output.avi")";
    QTest::newRow("posix spaces") << P << "/my videos" << "/my videos/a b.avi" << opts
        << R"("/my videos/ffmpeg" -i "/my videos/a b.avi" -r 30 "/my videos/output.avi")";
    // Quotes inside the folder are expected as they stand, with no escaping, so this text cannot
    // be split back into arguments by its quotes. The rows of arguments_data cover such names as
    // separate list entries.
    QTest::newRow("windows folder with quote and dollar") << W << "C:\\a \"b\" $c" << "C:\\in.mpg" << opts
        << R"("C:\a "b" $c\ffmpeg.exe" -i "C:\in.mpg" -r 30 "C:\a "b" $c\output.avi")";
    // An ordinary literal here, since a raw one would hold a backslash and an n in place of the
    // newline.
    QTest::newRow("posix folder with quote, dollar and newline") << P << "/a \"b\" $(c)\nd" << "/in.mpg" << opts
        << "\"/a \"b\" $(c)\nd/ffmpeg\" -i \"/in.mpg\" -r 30 \"/a \"b\" $(c)\nd/output.avi\"";
    QTest::newRow("windows preset 3") << W << "F" << "I" << QString::fromStdString(Preset3)
        << R"("F\ffmpeg.exe" -i "I" )" + QString::fromStdString(Preset3) + R"( "F\output.avi")";
    // clang-format on
}

void TestEncoderCommand::text()
{
    QFETCH(CommandStyle, style);
    QFETCH(QString, folder);
    QFETCH(QString, input);
    QFETCH(QString, options);
    QFETCH(QString, expected);

    const ConversionJob job{folder.toStdString(), input.toStdString(), options.toStdString()};
    QCOMPARE(QString::fromStdString(encoderCommand(job, style).text), expected);
}

void TestEncoderCommand::arguments_data()
{
    // clang-format off
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("ordinary, matches the text")
        << "/home/u" << "/home/u/in.mpg" << "-r 30 -s 320x240"
        << QStringList{"/home/u/ffmpeg", "-i", "/home/u/in.mpg", "-r", "30", "-s", "320x240",
                       "/home/u/output.avi"};
    // An empty input stays as an empty argument, while empty options add none, so the list has
    // four entries.
    QTest::newRow("no video, no preset")
        << "/v" << "" << "" << QStringList{"/v/ffmpeg", "-i", "", "/v/output.avi"};
    // The spaces in the options separate arguments, but those in the file name do not: only "-r
    // 30" is split.
    QTest::newRow("hostile name stays one argument")
        << "/w d" << "/w d/a \"b\" $(rm -rf x) `id`; c & 'd'.avi" << "-r 30"
        << QStringList{"/w d/ffmpeg", "-i", "/w d/a \"b\" $(rm -rf x) `id`; c & 'd'.avi", "-r",
                       "30", "/w d/output.avi"};
    QTest::newRow("hostile folder stays whole in both paths")
        << "/w \"q\" $HOME `id`\nx" << "/in.avi" << "-r 30"
        << QStringList{"/w \"q\" $HOME `id`\nx/ffmpeg", "-i", "/in.avi", "-r", "30",
                       "/w \"q\" $HOME `id`\nx/output.avi"};
    // The name has to stay right behind "-i", where it is that option's value.
    QTest::newRow("name that looks like an option")
        << "/v" << "-y" << "" << QStringList{"/v/ffmpeg", "-i", "-y", "/v/output.avi"};
    // split(' ') keeps empty parts, so a double space in the preset would put an empty string into
    // the expected list.
    QTest::newRow("preset 3 words")
        << "/v" << "/in" << QString::fromStdString(Preset3)
        << (QStringList{"/v/ffmpeg", "-i", "/in"}
            + QString::fromStdString(Preset3).split(' ') + QStringList{"/v/output.avi"});
    // clang-format on
}

void TestEncoderCommand::arguments()
{
    QFETCH(QString, folder);
    QFETCH(QString, input);
    QFETCH(QString, options);
    QFETCH(QStringList, expected);

    const ConversionJob job{folder.toStdString(), input.toStdString(), options.toStdString()};
    // Only the Posix style has its argument list checked; the Windows style is checked through its
    // text.
    const EncoderCommand command = encoderCommand(job, CommandStyle::Posix);
    QCOMPARE(toQt(command.arguments), expected);
    // The path reported for the encoder has to be the same as the first argument.
    QCOMPARE(QString::fromStdString(command.encoderPath()), expected.first());
}

// With one-letter folder and input the sum is 1 + 1 + 17 + 1 + 2 + 87 + 2 + 1 + 12 = 124
// characters. The 87 is the length of preset 3's options, so this fails when that preset changes
// length, even if the command is built as before.
void TestEncoderCommand::preset3Lengths()
{
    const std::string F = "F", I = "I";
    const std::string text = encoderCommand({F, I, Preset3}, CommandStyle::Windows).text;
    // quote, F, the 17-character piece, I, quote and space, 87 characters of
    // options, space and quote, F, the 12-character piece.
    QCOMPARE(text.size(), 1 + F.size() + 17 + I.size() + 2 + 87 + 2 + F.size() + 12);
    // Offset 2 skips the opening quote and the one-letter folder; a longer F would move it.
    QCOMPARE(QString::fromStdString(text.substr(2, 17)), QStringLiteral("\\ffmpeg.exe\" -i \""));
    QCOMPARE(QString::fromStdString(text.substr(text.size() - 12)),
             QStringLiteral("\\output.avi\""));
}

QTEST_APPLESS_MAIN(TestEncoderCommand)
#include "tst_encodercommand.moc"
