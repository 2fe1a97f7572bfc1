// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

#include "avi/AviColourTags.h"
#include "QualityPresets.h"

// The videos people have today, made with FFmpeg's own sources, converted by
// the built front with preset 3 and the real FFmpeg, and looked at as the
// handheld shows them: the picture whole, square-pixelled and upright inside
// 320x240 with black bars where they belong, a drawn circle still round,
// a colour patch in its SDR BT.601 colour, no field ghosts on movement,
// stereo from 5.1 with its centre, picture and sound in step, and the
// stream saying BT.601 and limited range in its colour tags.
//
// Each source is a still of its displayed size: a green patch
// (50, 200, 100), a white circle in the middle a quarter of the shorter side
// across, a white band along the top; at 1 s the whole picture flashes white
// as a beep starts. Interlaced sources add a white box running across.

namespace {

// How long one program the test runs may take before it is ended.
constexpr int StepLimitMs = 100000;

// A green whose BT.709 numbers read as BT.601 come out 22 levels off.
constexpr int PatchRed = 50;
constexpr int PatchGreen = 200;
constexpr int PatchBlue = 100;

struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

// One decoded 320x240 picture, as a player shows it: BT.601, limited range.
class Picture
{
public:
    explicit Picture(const QByteArray &bytes)
        : m_bytes(bytes)
    {}
    bool isValid() const { return m_bytes.size() == 320 * 240 * 3; }
    Rgb at(int x, int y) const
    {
        const qsizetype at = (qsizetype(y) * 320 + x) * 3;
        return {uchar(m_bytes[at]), uchar(m_bytes[at + 1]), uchar(m_bytes[at + 2])};
    }

private:
    QByteArray m_bytes;
};

int largestDifference(const Rgb &a, const Rgb &b)
{
    return qMax(qAbs(a.red - b.red), qMax(qAbs(a.green - b.green), qAbs(a.blue - b.blue)));
}

bool isBlack(const Rgb &colour)
{
    return colour.red <= 24 && colour.green <= 24 && colour.blue <= 24;
}

// How much of the way from the patch to white a pixel is, by its blue.
double whiteness(const Rgb &colour, int patchBlue)
{
    return qBound(0.0, double(colour.blue - patchBlue) / (255 - patchBlue), 1.0);
}

// How an HDR source is made from the SDR picture: the filter after it and
// the encoding.
struct HdrSource
{
    QString filter;
    QStringList encoding;
    // What ffprobe reads from the made stream (as colourTagsOf gives them).
    QStringList tags;
};

// HDR graded as HDR phone video is, from the SDR picture: SDR white at
// BT.2408's 203 nits, in BT.2020's primaries (BT.709's with
// "bt709-primaries"), 10-bit HEVC; "no-primaries" and "no-matrix" leave
// those tags out of the stream. colour: "pq" or "hlg", then those words.
HdrSource hdrSource(const QString &colour)
{
    const QStringList words = colour.split(' ', Qt::SkipEmptyParts);
    const QString transfer = words.first() == "pq" ? "smpte2084" : "arib-std-b67";
    const bool inBt709 = words.contains("bt709-primaries");
    const QString primaries = inBt709 ? "bt709" : "bt2020";
    HdrSource hdr;
    hdr.filter = "format=gbrp,zscale=transferin=709:primariesin=709:matrixin=709:transfer="
                 + transfer + ":primaries=" + (inBt709 ? "709" : "2020")
                 + ":matrix=2020_ncl:range=limited:npl=203,"
                   "format=yuv420p10le";
    QString params = "log-level=error:crf=10:transfer=" + transfer;
    hdr.encoding = QStringList{"-c:v", "libx265", "-preset", "ultrafast", "-color_trc", transfer};
    hdr.tags = QStringList{"tv", "bt2020nc", primaries, transfer};
    QStringList unsaid;
    if (words.contains("no-primaries")) {
        hdr.tags[2] = "unknown";
        unsaid << "color_primaries=unknown";
    } else {
        params += ":colorprim=" + primaries;
        hdr.encoding << "-color_primaries" << primaries;
    }
    if (words.contains("no-matrix")) {
        hdr.tags[1] = "unknown";
        unsaid << "colorspace=unknown";
    } else {
        params += ":colormatrix=bt2020nc";
        hdr.encoding << "-colorspace"
                     << "bt2020nc";
    }
    // FFmpeg gives the encoder the pictures' own tags when not told others.
    if (!unsaid.isEmpty())
        hdr.filter += ",setparams=" + unsaid.join(':');
    hdr.encoding << "-x265-params" << params;
    return hdr;
}

// How a picture looks, as signalstats measures it in limited-range BT.601.
struct Look
{
    double luma = 0;        // mean luma of the whole picture
    double saturation = 0;  // mean saturation of the whole picture
    double grey = 0;        // mean luma of the test card's mid-grey patch
    double white = 0;       // and of its white one
};

}  // namespace

class TestFrontSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void source_data();
    void source();
    void unflaggedFields_data();
    void unflaggedFields();
    void hdrLook_data();
    void hdrLook();
    void ownFilterUntagged();
    void tagging_data();
    void tagging();

private:
    struct Run
    {
        bool ok = false;
        QByteArray out;
        QByteArray err;
    };
    Run run(const QString &program, const QStringList &arguments);
    // Why a run failed, in words for the log: whether the program did not
    // start, was ended at the step's limit, crashed or ended with an exit
    // code, then its command and what it said.
    static QString failureText(const QProcess &process, bool finished, const QStringList &arguments,
                               const QByteArray &err);
    QString still(QSize size);
    QString makeSource(const QString &name);
    std::optional<QString> convert(const QString &source, const QStringList &ownOptions = {});
    QStringList colourTagsOf(const QString &file);
    bool decodesCleanly(const QString &file);
    QByteArray pictureSums(const QString &file);
    QString handheldFaults(const QString &file);
    QString withLightLevel(const QString &made, int nits);
    QString testCard();
    std::optional<Look> lookOf(const QString &file);

    QTemporaryDir m_dir;
    QString m_front = QStringLiteral(ENCODER_FRONT);
    QString m_ffmpeg;
    QString m_ffprobe;
    QString m_mkvmerge;
};

TestFrontSources::Run TestFrontSources::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VEXOR_FFMPEG", m_ffmpeg);
    environment.remove("VEXOR_FRONT_RUNNING");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir.path());
    process.start(program, arguments);
    process.closeWriteChannel();
    // A step takes a few seconds even on a busy machine: one that hangs is
    // ended well before ctest's limit for the whole test.
    const bool finished = process.waitForFinished(StepLimitMs);
    if (!finished && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    Run result;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!result.ok)
        qWarning("%s", qPrintable(failureText(process, finished, arguments, result.err)));
    return result;
}

QString TestFrontSources::failureText(const QProcess &process, bool finished,
                                      const QStringList &arguments, const QByteArray &err)
{
    QString how;
    if (process.error() == QProcess::FailedToStart)
        how = "did not start: " + process.errorString();
    else if (!finished)
        how = QString("was ended after %1 s").arg(StepLimitMs / 1000);
    else if (process.exitStatus() == QProcess::CrashExit)
        how = "crashed: " + process.errorString();
    else
        how = QString("ended with %1").arg(process.exitCode());
    return QString("%1 %2 (%3 %4), saying: %5")
        .arg(process.program(), how, process.program(), arguments.join(' '),
             QString::fromLocal8Bit(err));
}

void TestFrontSources::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(m_front), qPrintable("the front is not built: " + m_front));
    const QString front = QFileInfo(m_front).canonicalFilePath();
    QStringList folders = qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts);
    folders.removeIf([&](const QString &folder) {
        return QFileInfo(QDir(folder).filePath("ffmpeg")).canonicalFilePath() == front;
    });
    m_ffmpeg = QStandardPaths::findExecutable("ffmpeg", folders);
    m_ffprobe = QStandardPaths::findExecutable("ffprobe", folders);
    QVERIFY2(!m_ffmpeg.isEmpty() && !m_ffprobe.isEmpty(),
             "these tests need FFmpeg and ffprobe installed");
    // HDR light levels in a container's track, as FFmpeg 5.1 cannot write them.
    m_mkvmerge = QStandardPaths::findExecutable("mkvmerge");
    QVERIFY2(!m_mkvmerge.isEmpty(), "these tests need mkvmerge (Debian's mkvtoolnix)");
    // The front reads the source's facts with the FFprobe beside FFmpeg.
    QVERIFY2(QFileInfo(QFileInfo(m_ffmpeg).dir().filePath("ffprobe")).isExecutable(),
             "these tests need ffprobe beside ffmpeg");
}

// Converts source through the front with preset 3, the command's own
// options added before the output, into output.avi: the command the front
// ran, as its Running: line shows it; empty when the conversion failed.
std::optional<QString> TestFrontSources::convert(const QString &source,
                                                 const QStringList &ownOptions)
{
    const QString output = m_dir.filePath("output.avi");
    QFile::remove(output);
    const Run converted =
        run(m_front,
            QStringList{"-i", source}
                + QString::fromStdString(qualityPreset(3).options).split(' ', Qt::SkipEmptyParts)
                + ownOptions + QStringList{output});
    if (!converted.ok)
        return std::nullopt;
    const QString running =
        QString::fromUtf8(converted.err).section("Running: ", 1).section('\n', 0, 0);
    if (running.isEmpty())
        qWarning("the front said no Running: line: %s", converted.err.constData());
    qInfo("%s", qPrintable(running));
    return running;
}

// The video stream's colour tags as ffprobe reads them: range, matrix,
// primaries, transfer.
QStringList TestFrontSources::colourTagsOf(const QString &file)
{
    const QJsonObject stream =
        QJsonDocument::fromJson(
            run(m_ffprobe, {"-v", "error", "-of", "json", "-select_streams", "v:0", "-show_entries",
                            "stream=color_range,color_space,color_primaries,color_transfer", file})
                .out)
            .object()
            .value("streams")
            .toArray()
            .first()
            .toObject();
    QStringList tags;
    for (const char *key : {"color_range", "color_space", "color_primaries", "color_transfer"})
        tags << stream.value(key).toString("unknown");
    return tags;
}

// FFmpeg decodes every packet of the file without a word of error.
bool TestFrontSources::decodesCleanly(const QString &file)
{
    const Run decoded = run(m_ffmpeg, {"-nostdin", "-v", "error", "-i", file, "-f", "null", "-"});
    if (!decoded.err.isEmpty())
        qWarning("%s", decoded.err.constData());
    return decoded.ok && decoded.err.isEmpty();
}

// The decoded video's pictures, each by its checksum.
QByteArray TestFrontSources::pictureSums(const QString &file)
{
    return run(m_ffmpeg,
               {"-nostdin", "-v", "error", "-i", file, "-map", "0:v", "-f", "framemd5", "-"})
        .out;
}

// What of the handheld's needs the file misses, in words; empty when it
// misses none: MPEG-4 Simple Profile under Xvid's fourcc, the first picture
// a key frame at 0, and the AVI index (idx1) after the pictures.
QString TestFrontSources::handheldFaults(const QString &file)
{
    const QJsonObject stream =
        QJsonDocument::fromJson(
            run(m_ffprobe, {"-v", "error", "-of", "json", "-select_streams", "v:0", "-show_entries",
                            "stream=profile,codec_tag_string", file})
                .out)
            .object()
            .value("streams")
            .toArray()
            .first()
            .toObject();
    const QJsonObject first =
        QJsonDocument::fromJson(run(m_ffprobe, {"-v", "error", "-of", "json", "-select_streams",
                                                "v:0", "-read_intervals", "%+#1", "-show_entries",
                                                "frame=best_effort_timestamp_time,pict_type", file})
                                    .out)
            .object()
            .value("frames")
            .toArray()
            .first()
            .toObject();
    QStringList faults;
    if (stream.value("profile").toString() != "Simple Profile")
        faults << "profile " + stream.value("profile").toString();
    if (stream.value("codec_tag_string").toString() != "XVID")
        faults << "fourcc " + stream.value("codec_tag_string").toString();
    if (first.value("best_effort_timestamp_time").toString() != "0.000000"
        || first.value("pict_type") != "I")
        faults << "first picture " + first.value("pict_type").toString() + " at "
                      + first.value("best_effort_timestamp_time").toString();
    QFile avi(file);
    const QByteArray bytes = avi.open(QIODevice::ReadOnly) ? avi.readAll() : QByteArray();
    if (bytes.lastIndexOf("idx1") < bytes.indexOf("movi") || bytes.indexOf("movi") < 0)
        faults << "no idx1 index after the pictures";
    return faults.join("; ");
}

// The made HDR stream in Matroska, its track saying its content light level
// (nits; FFmpeg reads it only beside a frame-average level) and a 1000-nit
// mastering display, as mkvmerge writes them; empty when not made.
QString TestFrontSources::withLightLevel(const QString &made, int nits)
{
    const QString mkv = m_dir.filePath(QString("light-%1.mkv").arg(nits));
    QFile::remove(mkv);
    const bool ok =
        run(m_mkvmerge, {"-q", "-o", mkv, "--max-content-light", QString("0:%1").arg(nits),
                         "--max-frame-light", QString("0:%1").arg(nits / 4), "--max-luminance",
                         "0:1000", "--min-luminance", "0:0.005", made})
            .ok;
    return ok ? mkv : QString();
}

// An SDR test card, 1280x720: FFmpeg's testsrc2 bars softened towards grey,
// a mid-grey patch (128) and a white one (235), each 200x200, side by side.
QString TestFrontSources::testCard()
{
    const QString path = m_dir.filePath("card.png");
    if (QFileInfo::exists(path))
        return path;
    const bool made =
        run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-filter_complex",
                       "testsrc2=s=1280x720:r=30:d=1,format=gbrp,"
                       "lutrgb=r='val*0.6+40':g='val*0.6+40':b='val*0.6+40'[bars];"
                       "color=c=0x808080:s=200x200:d=1[grey];color=c=0xebebeb:s=200x200:d=1[white];"
                       "[bars][grey]overlay=100:400[half];[half][white]overlay=400:400,format=gbrp",
                       "-frames:v", "1", path})
            .ok;
    return made ? path : QString();
}

// The look of a converted test card half a second in: its 320x180 picture
// between the bars, and its patches.
std::optional<Look> TestFrontSources::lookOf(const QString &file)
{
    const auto measured = [&](const QString &crop, const char *key) -> std::optional<double> {
        const QString stats = run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin",
                                             "-ss", "0.5", "-i", file, "-frames:v", "1", "-vf",
                                             "crop=" + crop + ",signalstats,metadata=print:file=-",
                                             "-f", "null", "-"})
                                  .out;
        const QRegularExpressionMatch match =
            QRegularExpression(QString("lavfi\\.signalstats\\.%1=([0-9.]+)").arg(key)).match(stats);
        if (!match.hasMatch())
            return std::nullopt;
        return match.captured(1).toDouble();
    };
    const auto luma = measured("320:180:0:30", "YAVG");
    const auto saturation = measured("320:180:0:30", "SATAVG");
    const auto grey = measured("30:30:35:140", "YAVG");
    const auto white = measured("30:30:110:140", "YAVG");
    if (!luma || !saturation || !grey || !white)
        return std::nullopt;
    return Look{*luma, *saturation, *grey, *white};
}

// The picture as it is meant to be seen, size x size.
QString TestFrontSources::still(QSize size)
{
    const QString path =
        m_dir.filePath(QString("still-%1x%2.png").arg(size.width()).arg(size.height()));
    if (QFileInfo::exists(path))
        return path;
    const int shorter = qMin(size.width(), size.height());
    const QString white = QString("lt(hypot(X-%1,Y-%2),%3)+lt(Y,%4)")
                              .arg(size.width() / 2)
                              .arg(size.height() / 2)
                              .arg(shorter / 4)
                              .arg(shorter / 12);
    const QString paint = QString("geq=r='if(%1,255,%2)':g='if(%1,255,%3)':b='if(%1,255,%4)'")
                              .arg(white)
                              .arg(PatchRed)
                              .arg(PatchGreen)
                              .arg(PatchBlue);
    const bool made =
        run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi", "-i",
                       QString("color=s=%1x%2:d=1,format=gbrp,%3")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(paint),
                       "-frames:v", "1", path})
            .ok;
    return made ? path : QString();
}

void TestFrontSources::source_data()
{
    // clang-format off
    // How the source is made.
    QTest::addColumn<QSize>("shown");       // its displayed size
    QTest::addColumn<QString>("stored");    // "WxH:sar" when stored otherwise, "turned" when turned by metadata
    // "601", "601 <its tag> [<curve's>]", "709", or "pq"/"hlg" with what
    // the HDR stream leaves out or says otherwise (see hdrSource).
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("fields");    // "", "tff", "bff", "bff unflagged"
    QTest::addColumn<QString>("sound");     // "mono", "stereo", "5.1"
    QTest::addColumn<bool>("variableRate");
    // What the handheld shows.
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<int>("patchTolerance");
    QTest::addColumn<int>("channels");
    // The primaries and transfer the output says, as ffprobe names them.
    QTest::addColumn<QString>("tagged");

    const QRect wide(0, 32, 320, 180);
    const QRect tall(88, 0, 136, 240);
    const QRect whole(0, 0, 320, 240);
    QTest::newRow("16:9 H.264") << QSize(640, 360) << "" << "601" << "" << "stereo" << false << wide << 10 << 2
                                << "unknown";
    QTest::newRow("21:9") << QSize(840, 360) << "" << "601" << "" << "stereo" << false << QRect(0, 48, 320, 138)
                          << 10 << 2 << "unknown";
    QTest::newRow("9:16 portrait") << QSize(360, 640) << "" << "601" << "" << "stereo" << false << tall << 10 << 2
                                   << "unknown";
    QTest::newRow("portrait by rotation metadata")
        << QSize(360, 640) << "turned" << "601" << "" << "stereo" << false << tall << 10 << 2 << "unknown";
    QTest::newRow("anamorphic SD 16:9 (SAR 64:45)")
        << QSize(1024, 576) << "720x576:64/45" << "601" << "" << "stereo" << false << wide << 10 << 2 << "unknown";
    QTest::newRow("4:3, mono, tagged BT.601: the classic command")
        << QSize(640, 480) << "" << "601 smpte170m" << "" << "mono" << false << whole << 10 << 1 << "smpte170m";
    QTest::newRow("HLG 10-bit HEVC") << QSize(640, 360) << "" << "hlg" << "" << "stereo" << false << wide << 6 << 2
                                     << "bt709";
    QTest::newRow("PQ 10-bit HEVC") << QSize(640, 360) << "" << "pq" << "" << "stereo" << false << wide << 6 << 2
                                    << "bt709";
    // HDR comes back within 3 levels of the SDR grade's patch; a matrix
    // taken wrongly moves it by 10.
    // HDR whose tags are missing or say otherwise than most: each taken as
    // what it is, BT.2020 where it does not say.
    QTest::newRow("PQ, primaries untagged") << QSize(640, 360) << "" << "pq no-primaries" << "" << "stereo" << false
                                            << wide << 6 << 2 << "bt709";
    QTest::newRow("PQ, matrix untagged") << QSize(640, 360) << "" << "pq no-matrix" << "" << "stereo" << false
                                         << wide << 6 << 2 << "bt709";
    QTest::newRow("HLG, only its transfer tagged")
        << QSize(640, 360) << "" << "hlg no-primaries no-matrix" << "" << "stereo" << false << wide << 6 << 2
        << "bt709";
    QTest::newRow("PQ in BT.709 primaries, tagged so")
        << QSize(640, 360) << "" << "pq bt709-primaries" << "" << "stereo" << false << wide << 6 << 2 << "bt709";
    QTest::newRow("PQ in Matroska with its content light level (400 nits)")
        << QSize(640, 360) << "" << "pq light-400" << "" << "stereo" << false << wide << 6 << 2 << "bt709";
    QTest::newRow("BT.709 HD") << QSize(1280, 720) << "" << "709" << "" << "stereo" << false << wide << 10 << 2
                               << "bt709";
    QTest::newRow("interlaced PAL DVD, top field first")
        << QSize(768, 576) << "720x576:16/15" << "601 bt470bg gamma28" << "tff" << "stereo" << false << whole << 10 << 2
        << "bt470bg";
    QTest::newRow("interlaced DVD, bottom field first")
        << QSize(768, 576) << "720x576:16/15" << "601" << "bff" << "stereo" << false << whole << 10 << 2
        << "unknown";
    QTest::newRow("interlaced, not flagged: found by a look")
        << QSize(720, 576) << "" << "601" << "bff unflagged" << "stereo" << false << QRect(8, 0, 300, 240) << 10
        << 2 << "unknown";
    QTest::newRow("5.1 sound") << QSize(640, 360) << "" << "601" << "" << "5.1" << false << wide << 10 << 2
                               << "unknown";
    QTest::newRow("variable frame rate") << QSize(640, 360) << "" << "601" << "" << "stereo" << true << wide << 10
                                         << 2 << "unknown";
    // clang-format on
}

void TestFrontSources::source()
{
    QFETCH(QSize, shown);
    QFETCH(QString, stored);
    QFETCH(QString, colour);
    QFETCH(QString, fields);
    QFETCH(QString, sound);
    QFETCH(bool, variableRate);
    QFETCH(QRect, picture);
    QFETCH(int, patchTolerance);
    QFETCH(int, channels);
    QFETCH(QString, tagged);

    // The source.
    const QString picturePath = still(shown);
    QVERIFY(!picturePath.isEmpty());
    const bool interlaced = !fields.isEmpty();
    const int rate = interlaced ? 50 : 30;
    QStringList video;
    if (interlaced)
        video
            << QString(
                   "color=c=white:s=%1x%2:r=%3[box];[0:v][box]overlay=x='mod(t*%4,W)':y=%5:shortest=1")
                   .arg(shown.width() / 8)
                   .arg(shown.height() / 10)
                   .arg(rate)
                   .arg(shown.width())
                   .arg(shown.height() * 88 / 100);
    else
        video << "[0:v]null";
    video << "drawbox=c=white:t=fill:enable='between(t,1,1.1)'";
    if (variableRate)
        video << "select='not(eq(mod(n,3),1))'";
    if (stored == "turned")
        video << "transpose=clock";
    else if (!stored.isEmpty())
        video << QString("scale=%1,setsar=%2")
                     .arg(stored.section(':', 0, 0).replace('x', ':'), stored.section(':', 1));
    QStringList encoding{"-c:v", "libx264", "-preset", "ultrafast"};
    if (colour.startsWith("601")) {
        video << "scale=out_color_matrix=bt601:out_range=tv,format=yuv420p";
        // FFmpeg reads BT.470 B/G's curve by the name gamma28 only.
        const QString tag = colour.section(' ', 1, 1);
        const QString curve = colour.section(' ', 2, 2);
        if (!tag.isEmpty())
            encoding << "-colorspace" << tag << "-color_primaries" << tag << "-color_trc"
                     << (curve.isEmpty() ? tag : curve);
    } else if (colour == "709") {
        video << "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p";
        encoding << "-colorspace"
                 << "bt709"
                 << "-color_primaries"
                 << "bt709"
                 << "-color_trc"
                 << "bt709";
    } else {
        const HdrSource hdr = hdrSource(colour);
        video << hdr.filter;
        encoding = hdr.encoding;
    }
    QString container = "mp4";
    if (fields == "tff") {
        video << "tinterlace=interleave_top,setfield=tff";
        encoding << "-flags"
                 << "+ildct+ilme";
    } else if (fields == "bff") {
        video << "tinterlace=interleave_bottom,setfield=bff";
        encoding << "-flags"
                 << "+ildct+ilme"
                 << "-x264-params"
                 << "interlaced=1:bff=1";
    } else if (fields == "bff unflagged") {
        // FFmpeg's mpeg4 in AVI says nothing of fields.
        video << "tinterlace=interleave_bottom,setfield=bff";
        encoding = {"-c:v", "mpeg4", "-q:v", "2"};
        container = "avi";
    }
    const QString beep = "0.5*between(t,1,1.5)*sin(2*PI*1000*t)";
    QString sounds = "'" + beep + "'";
    if (sound == "stereo")
        sounds = "'" + beep + "|" + beep + "'";
    else if (sound == "5.1")
        sounds = "'0|0|" + beep + "|0|0|0':c=5.1";
    const QString name =
        QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
    QString source = m_dir.filePath(name + "." + container);
    // clang-format off
    QStringList make{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-loop", "1", "-framerate",
                     QString::number(rate), "-t", "1.4", "-i", picturePath, "-f", "lavfi", "-i",
                     "aevalsrc=" + sounds + ":s=48000:d=1.4", "-filter_complex", video.join(','), "-map", "0:v",
                     "-map", "1:a", "-fps_mode", variableRate ? "vfr" : "cfr"};
    // clang-format on
    make << encoding << "-c:a" << (container == "avi" ? "mp3" : "aac") << "-b:a"
         << "192k";
    if (stored == "turned") {
        QVERIFY(run(m_ffmpeg, make + QStringList{m_dir.filePath("upright.mp4")}).ok);
        // FFmpeg 5.1 writes a turn as a display matrix only when copying.
        QVERIFY(run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i",
                               m_dir.filePath("upright.mp4"), "-c", "copy", "-metadata:s:v:0",
                               "rotate=90", source})
                    .ok);
    } else if (colour.contains("light-")) {
        QVERIFY(run(m_ffmpeg, make + QStringList{m_dir.filePath("made.mp4")}).ok);
        source = withLightLevel(m_dir.filePath("made.mp4"),
                                colour.section("light-", 1).section(' ', 0, 0).toInt());
        QVERIFY(!source.isEmpty());
    } else {
        QVERIFY(run(m_ffmpeg, make + QStringList{source}).ok);
    }

    if (colour.startsWith("pq") || colour.startsWith("hlg"))
        QCOMPARE(colourTagsOf(source), hdrSource(colour).tags);

    // Through the front.
    const QString output = m_dir.filePath("output.avi");
    const std::optional<QString> running = convert(source);
    QVERIFY(running);

    // The file: still what the handheld needs.
    const QJsonArray streams =
        QJsonDocument::fromJson(
            run(m_ffprobe, {"-v", "error", "-of", "json", "-show_entries",
                            "stream=codec_type,width,height,sample_aspect_ratio,channels", output})
                .out)
            .object()
            .value("streams")
            .toArray();
    QCOMPARE(streams.size(), 2);
    const QJsonObject videoStream = streams[0].toObject();
    QCOMPARE(videoStream.value("width").toInt(), 320);
    QCOMPARE(videoStream.value("height").toInt(), 240);
    QCOMPARE(videoStream.value("sample_aspect_ratio").toString(), "1:1");
    QCOMPARE(streams[1].toObject().value("channels").toInt(), channels);
    // The stream says what the picture holds, and decodes cleanly with it.
    QCOMPARE(colourTagsOf(output), QStringList({"tv", "smpte170m", tagged, tagged}));
    QVERIFY(decodesCleanly(output));
    const QString handheld = handheldFaults(output);
    QVERIFY2(handheld.isEmpty(), qPrintable(handheld));

    // The picture half a second in.
    const Picture frame(run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-ss",
                                       "0.5", "-i", output, "-frames:v", "1", "-vf",
                                       "scale=in_color_matrix=bt601:in_range=tv,format=rgb24", "-f",
                                       "rawvideo", "-"})
                            .out);
    QVERIFY(frame.isValid());
    // Black bars where there is no picture, picture where there is.
    const QPoint middle = picture.center();
    const QList<QPoint> outside{{middle.x(), picture.top() - 3},
                                {middle.x(), picture.bottom() + 3},
                                {picture.left() - 3, middle.y()},
                                {picture.right() + 3, middle.y()}};
    for (const QPoint &point : outside) {
        if (QRect(0, 0, 320, 240).contains(point))
            QVERIFY2(isBlack(frame.at(point.x(), point.y())),
                     qPrintable(QString("no black bar at %1,%2").arg(point.x()).arg(point.y())));
    }
    // A bar ends on the encoder's 8x8 block grid where it can: the line or
    // column beside the picture is still black, not rung by the picture.
    if (picture.top() > 0 && picture.top() % 8 == 0)
        QVERIFY2(isBlack(frame.at(middle.x(), picture.top() - 1)), "the bar above rings");
    if (picture.left() > 0 && picture.left() % 8 == 0)
        QVERIFY2(isBlack(frame.at(picture.left() - 1, middle.y())), "the bar on the left rings");
    const QPoint patchPoint(picture.left() + picture.width() * 12 / 100, middle.y());
    const Rgb patch = frame.at(patchPoint.x(), patchPoint.y());
    qInfo("patch %d,%d,%d", patch.red, patch.green, patch.blue);
    QVERIFY2(largestDifference(patch, {PatchRed, PatchGreen, PatchBlue}) <= patchTolerance,
             qPrintable(QString("patch %1,%2,%3").arg(patch.red).arg(patch.green).arg(patch.blue)));
    for (const QPoint &corner :
         {picture.topLeft() + QPoint(2, 2), picture.bottomRight() - QPoint(2, 2),
          QPoint(picture.left() + 2, picture.bottom() - 2)})
        QVERIFY2(!isBlack(frame.at(corner.x(), corner.y())), "the picture does not fill its place");
    // Upright: the white band is along the top.
    QVERIFY2(whiteness(frame.at(middle.x(), picture.top() + 1), patch.blue) > 0.7,
             "the band is not along the top");
    QVERIFY(whiteness(frame.at(middle.x(), picture.bottom() - 1), patch.blue) < 0.3);
    // The circle is round: its width and height through the middle.
    const int shorter = qMin(picture.width(), picture.height());
    double width = 0;
    double height = 0;
    for (int offset = -shorter / 3; offset <= shorter / 3; ++offset) {
        width += whiteness(frame.at(middle.x() + offset, middle.y()), patch.blue);
        height += whiteness(frame.at(middle.x(), middle.y() + offset), patch.blue);
    }
    qInfo("circle %.1f x %.1f", width, height);
    QVERIFY(width > shorter / 4);
    QVERIFY2(qAbs(width / height - 1) <= 0.03,
             qPrintable(QString("circle %1 x %2").arg(width).arg(height)));

    // Movement without field ghosts: the running box's edges, each a step
    // of a pixel or two, not two steps a field apart.
    if (interlaced) {
        const int row = picture.top() + picture.height() * 93 / 100;
        int between = 0;
        for (int x = picture.left(); x <= picture.right(); ++x) {
            const double level = whiteness(frame.at(x, row), patch.blue);
            if (level > 0.2 && level < 0.8)
                ++between;
        }
        qInfo("pixels between box and patch: %d", between);
        QVERIFY2(between <= 6, qPrintable(QString("%1 pixels between box and patch").arg(between)));
    }

    // Picture and sound in step: the flash's first picture and the beep's
    // first sound within a frame, in every channel.
    const QByteArray pictures =
        run(m_ffmpeg,
            {"-hide_banner", "-loglevel", "error", "-nostdin", "-i", output, "-vf",
             QString("crop=4:4:%1:%2,format=gray").arg(patchPoint.x()).arg(patchPoint.y()), "-f",
             "rawvideo", "-"})
            .out;
    int flash = -1;
    for (int index = 0; index * 16 < pictures.size() && flash < 0; ++index) {
        if (uchar(pictures[index * 16 + 5]) > 200)
            flash = index;
    }
    const QByteArray samples = run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin",
                                              "-i", output, "-vn", "-f", "s16le", "-"})
                                   .out;
    const auto *sample = reinterpret_cast<const qint16 *>(samples.constData());
    const qsizetype frames = samples.size() / 2 / channels;
    QVERIFY(flash > 0);
    for (int channel = 0; channel < channels; ++channel) {
        qsizetype beepAt = -1;
        for (qsizetype at = 0; at < frames && beepAt < 0; ++at) {
            if (qAbs(int(sample[at * channels + channel])) > 3000)
                beepAt = at;
        }
        QVERIFY2(beepAt > 0, "a channel without the beep");
        const double apart = flash / 30.0 - beepAt / 48000.0;
        qInfo("flash at %.3f s, beep at %.3f s", flash / 30.0, beepAt / 48000.0);
        QVERIFY2(qAbs(apart) < 1.0 / 30,
                 qPrintable(QString("picture and sound %1 s apart").arg(apart)));
    }

    // A progressive source is never deinterlaced; a 4:3 one gets the
    // classic command.
    QCOMPARE(running->contains("bwdif"), interlaced);
    // The track's content light level reached the tone mapping: 400 nits
    // is 1.97 times reference white.
    if (colour.contains("light-400"))
        QVERIFY2(running->contains(":peak=1.970,"), "the content light level was not used");
    if (shown == QSize(640, 480))
        QVERIFY2(running->contains(
                     " -fps_mode cfr -vf setpts=PTS+1105/48000/TB -avoid_negative_ts disabled "),
                 "a 4:3 square-pixel source gets the classic command");
}

// Moving sources in a stream that says nothing of its fields (MPEG-4 Part 2
// in AVI): the look finds the woven ones, and never takes a progressive one
// for interlaced.
void TestFrontSources::unflaggedFields_data()
{
    // clang-format off
    QTest::addColumn<QString>("source");    // a lavfi source, 30 pictures a second
    QTest::addColumn<bool>("interlaced");

    QTest::newRow("testsrc2 640x480, progressive") << "testsrc2=s=640x480:r=30" << false;
    QTest::newRow("testsrc2 1280x720, progressive") << "testsrc2=s=1280x720:r=30" << false;
    QTest::newRow("mandelbrot, progressive") << "mandelbrot=s=640x480:r=30" << false;
    QTest::newRow("testsrc2 woven top field first")
        << "testsrc2=s=640x480:r=60,tinterlace=interleave_top" << true;
    QTest::newRow("testsrc2 woven bottom field first")
        << "testsrc2=s=1280x720:r=60,tinterlace=interleave_bottom" << true;
    // clang-format on
}

void TestFrontSources::unflaggedFields()
{
    QFETCH(QString, source);
    QFETCH(bool, interlaced);

    const QString clip = m_dir.filePath("unflagged.avi");
    // clang-format off
    QVERIFY(run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i", source,
                           "-t", "3", "-c:v", "mpeg4", "-q:v", "2", clip})
                .ok);
    // clang-format on
    const std::optional<QString> running = convert(clip);
    QVERIFY(running);
    QCOMPARE(running->contains("bwdif"), interlaced);
    // A 4:3 progressive one is left to the classic command.
    if (source.startsWith("testsrc2=s=640x480:r=30"))
        QVERIFY2(running->contains(
                     " -fps_mode cfr -vf setpts=PTS+1105/48000/TB -avoid_negative_ts disabled "),
                 "a 4:3 square-pixel progressive source gets the classic command");
}

// HDR made from an SDR grade looks like that grade once the front brought
// it back to SDR: as bright (mean luma within 5 %), as colourful (mean
// saturation within 10 %), and the step from mid-grey to white at least
// 80 % of the grade's. Mapping 100 nits to SDR white, as the front once
// did, gave +12 % luma and 57 % of the step.
void TestFrontSources::hdrLook_data()
{
    // clang-format off
    QTest::addColumn<QString>("colour");   // as hdrSource takes it

    QTest::newRow("PQ") << "pq";
    QTest::newRow("HLG") << "hlg";
    QTest::newRow("PQ, only its transfer tagged") << "pq no-primaries no-matrix";
    QTest::newRow("HLG, primaries untagged") << "hlg no-primaries";
    // clang-format on
}

void TestFrontSources::hdrLook()
{
    QFETCH(QString, colour);

    const QString card = testCard();
    QVERIFY(!card.isEmpty());
    const QStringList still{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-loop", "1",
                            "-framerate",   "30",        "-t",    "1.4",      "-i", card};
    const QString sdr = m_dir.filePath("card-sdr.mp4");
    QVERIFY(run(m_ffmpeg,
                still
                    + QStringList{"-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
                                  "-c:v", "libx264", "-preset", "ultrafast", "-crf", "10",
                                  "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                                  "bt709", sdr})
                .ok);
    QVERIFY(convert(sdr));
    const std::optional<Look> graded = lookOf(m_dir.filePath("output.avi"));
    QVERIFY(graded);

    const HdrSource made = hdrSource(colour);
    const QString hdr = m_dir.filePath("card-hdr.mp4");
    QVERIFY(
        run(m_ffmpeg, still + QStringList{"-vf", made.filter} + made.encoding + QStringList{hdr})
            .ok);
    QCOMPARE(colourTagsOf(hdr), made.tags);
    const std::optional<QString> running = convert(hdr);
    QVERIFY(running);
    const QString output = m_dir.filePath("output.avi");
    QCOMPARE(colourTagsOf(output), QStringList({"tv", "smpte170m", "bt709", "bt709"}));
    const QString handheld = handheldFaults(output);
    QVERIFY2(handheld.isEmpty(), qPrintable(handheld));
    const std::optional<Look> look = lookOf(output);
    QVERIFY(look);

    qInfo("SDR grade: luma %.1f, saturation %.1f, grey %.0f, white %.0f", graded->luma,
          graded->saturation, graded->grey, graded->white);
    qInfo("from HDR:  luma %.1f, saturation %.1f, grey %.0f, white %.0f", look->luma,
          look->saturation, look->grey, look->white);
    QVERIFY2(qAbs(look->luma / graded->luma - 1) <= 0.05, "not as bright as the SDR grade");
    QVERIFY2(qAbs(look->saturation / graded->saturation - 1) <= 0.10,
             "not as colourful as the SDR grade");
    QVERIFY2(look->white - look->grey >= 0.8 * (graded->white - graded->grey),
             "mid-grey to white flattened");
}

// A filter of the user's own is kept as it is, and the front cannot tell
// what colours it makes: the stream says nothing of them, as FFmpeg wrote it.
void TestFrontSources::ownFilterUntagged()
{
    const QString clip = m_dir.filePath("own-filter.mp4");
    // clang-format off
    QVERIFY(run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                           "testsrc2=s=1280x720:r=30:d=1", "-c:v", "libx264", "-preset", "ultrafast", "-colorspace",
                           "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", clip})
                .ok);
    // clang-format on
    // Square pixels, as Xvid can tag: only the decision keeps the tags out.
    const std::optional<QString> running = convert(clip, {"-vf", "scale=320:240,setsar=1"});
    QVERIFY(running);
    QVERIFY(running->contains("-vf scale=320:240,setsar=1 "));
    QCOMPARE(colourTagsOf(m_dir.filePath("output.avi")),
             QStringList({"unknown", "unknown", "unknown", "unknown"}));
}

// The tags written into a file FFmpeg made, as the front writes them at the
// end of a conversion: every key frame tagged and every picture as it was,
// or, for a stream whose headers cannot take them at their own size, the
// file as FFmpeg wrote it, byte for byte.
void TestFrontSources::tagging_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("encoding");
    QTest::addColumn<bool>("secondPart");   // an OpenDML part (RIFF AVIX) after the first, as over 1 GB
    QTest::addColumn<int>("keyFrames");     // tagged; 0 for none

    const QStringList xvid{"-c:v", "libxvid", "-g", "10"};
    QTest::newRow("Xvid, a key frame every 10 pictures") << xvid << false << 9;
    QTest::newRow("Xvid, with an OpenDML part") << xvid << true << 10;
    QTest::newRow("Xvid, B-frames and quarter pixels")
        << (xvid + QStringList{"-bf", "2", "-flags", "+qpel"}) << false << 9;
    QTest::newRow("refused: Xvid, pixels not square") << (xvid + QStringList{"-aspect", "16:9"}) << false << 0;
    QTest::newRow("refused: FFmpeg's mpeg4 encoder") << QStringList{"-c:v", "mpeg4", "-g", "10"} << false << 0;
    // clang-format on
}

void TestFrontSources::tagging()
{
    QFETCH(QStringList, encoding);
    QFETCH(bool, secondPart);
    QFETCH(int, keyFrames);

    const QString written = m_dir.filePath("as-written.avi");
    QVERIFY(run(m_ffmpeg, QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f",
                                      "lavfi", "-i", "testsrc2=s=320x240:r=30:d=3"}
                              + encoding + QStringList{"-vtag", "XVID", written})
                .ok);
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    if (secondPart) {
        // FFmpeg starts one after 1 GB: a RIFF AVIX holding a movi list, here
        // with a copy of the first key frame.
        const qsizetype first = bytes.indexOf("00dc", bytes.indexOf("movi"));
        const QByteArray chunk =
            bytes.mid(first, 8 + qFromLittleEndian<quint32>(bytes.constData() + first + 4));
        QByteArray movi = "LIST" + QByteArray(4, '\0') + "movi" + chunk;
        qToLittleEndian(quint32(movi.size() - 8), movi.data() + 4);
        QByteArray riff = "RIFF" + QByteArray(4, '\0') + "AVIX" + movi;
        qToLittleEndian(quint32(riff.size() - 8), riff.data() + 4);
        bytes += riff;
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
    }
    const QString tagged = m_dir.filePath("tagged.avi");
    QFile::remove(tagged);
    QVERIFY(QFile::copy(written, tagged));

    QCOMPARE(int(tagAviColours(tagged.toStdString(), ColourTags{})), keyFrames);
    QFile taggedFile(tagged);
    QVERIFY(taggedFile.open(QIODevice::ReadOnly));
    const QByteArray after = taggedFile.readAll();
    if (keyFrames == 0) {
        QVERIFY(after == bytes);
        return;
    }
    QCOMPARE(after.size(), bytes.size());
    QVERIFY(after != bytes);
    if (secondPart) {
        const qsizetype first = after.indexOf("00dc", after.indexOf("movi"));
        const qsizetype last = after.lastIndexOf("00dc");
        QVERIFY(after.mid(last, 64) != bytes.mid(last, 64));
        QCOMPARE(after.mid(last, 64), after.mid(first, 64));
    }
    QCOMPARE(colourTagsOf(written), QStringList({"unknown", "unknown", "unknown", "unknown"}));
    QCOMPARE(colourTagsOf(tagged), QStringList({"tv", "smpte170m", "unknown", "unknown"}));
    QVERIFY(decodesCleanly(tagged));
    const QByteArray sums = pictureSums(written);
    QVERIFY(sums.count('\n') > 90);
    QCOMPARE(pictureSums(tagged), sums);
}

QTEST_MAIN(TestFrontSources)
#include "tst_frontsources.moc"
