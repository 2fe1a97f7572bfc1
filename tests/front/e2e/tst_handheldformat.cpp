// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

#include "BrokenEncoder.h"
#include "FrontFixture.h"
#include "QualityPresets.h"

// What the encoder front writes for every preset is a file the handheld
// players decode: MPEG-4 Part 2 tagged XVID without quarter-pixel motion or
// global motion compensation, 320x240 at a constant 30 fps, MP3 at 48 kHz;
// its first picture at time zero, picture and sound in step, and the asked
// video rate met on a half-minute clip.

namespace {

QJsonObject streamOfType(const QJsonArray &streams, const QString &type)
{
    for (const QJsonValue &stream : streams) {
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    }
    return {};
}

// Reads a bit string most significant bit first.
class BitReader
{
public:
    BitReader(const QByteArray &bytes, qsizetype start)
        : m_bytes(bytes)
        , m_position(start * 8)
    {}

    unsigned read(int count)
    {
        unsigned value = 0;
        for (int bit = 0; bit < count; ++bit, ++m_position) {
            const qsizetype byte = m_position / 8;
            const int shift = 7 - int(m_position % 8);
            const unsigned next = byte < m_bytes.size() ? (uchar(m_bytes[byte]) >> shift) & 1 : 0;
            value = value << 1 | next;
        }
        return value;
    }

private:
    QByteArray m_bytes;
    qsizetype m_position;
};

// The fields of an MPEG-4 Part 2 video object layer header the players care
// about, read from its start code on.
struct VolHeader
{
    bool found = false;
    unsigned verid = 1;
    unsigned width = 0;
    unsigned height = 0;
    unsigned interlaced = 0;
    unsigned spriteEnable = 0;  // 1 static sprite, 2 global motion compensation
    unsigned quarterSample = 0;
};

VolHeader readVolHeader(const QByteArray &stream)
{
    VolHeader header;
    qsizetype start = -1;
    for (qsizetype index = 0; index + 3 < stream.size(); ++index) {
        if (stream[index] == 0 && stream[index + 1] == 0 && stream[index + 2] == 1
            && (uchar(stream[index + 3]) & 0xf0) == 0x20) {
            start = index + 4;
            break;
        }
    }
    if (start < 0)
        return header;

    BitReader bits(stream, start);
    bits.read(1);        // random_accessible_vol
    bits.read(8);        // video_object_type_indication
    if (bits.read(1)) {  // is_object_layer_identifier
        header.verid = bits.read(4);
        bits.read(3);  // priority
    }
    if (bits.read(4) == 0xf)  // aspect_ratio_info: extended
        bits.read(16);
    if (bits.read(1)) {    // vol_control_parameters
        bits.read(3);      // chroma_format, low_delay
        if (bits.read(1))  // vbv_parameters
            bits.read(15 + 1 + 15 + 1 + 15 + 1 + 3 + 11 + 1 + 15 + 1);
    }
    if (bits.read(2) != 0)  // video_object_layer_shape: rectangular only
        return header;
    bits.read(1);
    const unsigned resolution = bits.read(16);  // vop_time_increment_resolution
    bits.read(1);
    if (bits.read(1)) {  // fixed_vop_rate
        int length = 1;
        while ((1u << length) < resolution)
            ++length;
        bits.read(length);
    }
    bits.read(1);
    header.width = bits.read(13);
    bits.read(1);
    header.height = bits.read(13);
    bits.read(1);
    header.interlaced = bits.read(1);
    bits.read(1);  // obmc_disable
    header.spriteEnable = bits.read(header.verid == 1 ? 1 : 2);
    if (header.spriteEnable != 0) {
        header.found = true;  // enough to refuse the file
        return header;
    }
    if (bits.read(1))  // not_8_bit
        bits.read(8);
    if (bits.read(1)) {  // quant_type: MPEG matrices
        for (int matrix = 0; matrix < 2; ++matrix) {
            if (!bits.read(1))  // load_..._quant_mat
                continue;
            for (int entry = 0; entry < 64 && bits.read(8) != 0; ++entry) {
            }
        }
    }
    if (header.verid != 1)
        header.quarterSample = bits.read(1);
    header.found = true;
    return header;
}

}  // namespace

class TestHandheldFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void volHeaderReader();
    void handheldFormat_data();
    void handheldFormat();
    void realRate_data();
    void realRate();

private:
    // Standard output of a run that ended with status 0.
    std::optional<QByteArray> run(const QString &program, const QStringList &arguments,
                                  const QString &encoder = {});
    QString convert(int preset, const QStringList &input, const QString &name, bool withLibxvid);
    QString makeClip(const QString &name, int framesPerSecond, int leadMs);

    QTemporaryDir m_dir;
    QString m_front = FrontFixture::front();
    QString m_ffmpeg;
    QString m_ffprobe;
    QString m_withoutLibxvid;
};

std::optional<QByteArray> TestHandheldFormat::run(const QString &program,
                                                  const QStringList &arguments,
                                                  const QString &encoder)
{
    QProcess process;
    process.setProcessEnvironment([&] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VEXOR_FFMPEG", encoder.isEmpty() ? m_ffmpeg : encoder);
        environment.remove("VEXOR_FRONT_RUNNING");
        return environment;
    }());
    process.setWorkingDirectory(m_dir.path());
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        process.kill();
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), err.constData());
        return std::nullopt;
    }
    return out;
}

void TestHandheldFormat::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(m_front), qPrintable("the front is not built: " + m_front));
    m_ffmpeg = FrontFixture::installed("ffmpeg");
    m_ffprobe = FrontFixture::installed("ffprobe");
    QVERIFY2(!m_ffmpeg.isEmpty() && !m_ffprobe.isEmpty(),
             "these tests need FFmpeg and ffprobe installed");

    // An FFmpeg built without libxvid, for the front's fallback to mpeg4.
    m_withoutLibxvid = m_dir.filePath("ffmpeg-without-libxvid");
    QVERIFY(writeEncoderWithoutLibxvid(m_withoutLibxvid, m_ffmpeg));
}

// The header reader itself, on headers whose fields are known: FFmpeg's
// mpeg4 encoder asked for quarter-pixel motion, and for interlacing.
void TestHandheldFormat::volHeaderReader()
{
    const QString stream = m_dir.filePath("qpel.m4v");
    // clang-format off
    QVERIFY(run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            "testsrc2=s=176x144:r=30:d=0.1", "-vcodec", "mpeg4", "-flags", "+qpel+ildct",
                            "-f", "m4v", stream})
                 .has_value());
    // clang-format on
    QFile file(stream);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const VolHeader header = readVolHeader(file.readAll());
    QVERIFY(header.found);
    QCOMPARE(header.width, 176u);
    QCOMPARE(header.height, 144u);
    QCOMPARE(header.interlaced, 1u);
    QCOMPARE(header.quarterSample, 1u);
    QCOMPARE(header.spriteEnable, 0u);
}

// Three seconds as users' videos come (H.264 and AAC in MP4, 640x480), the
// sound starting leadMs before the picture. At 2 s of the picture's own time
// a white flash, and with it a beep starts.
QString TestHandheldFormat::makeClip(const QString &name, int framesPerSecond, int leadMs)
{
    const QString clip = m_dir.filePath(name);
    if (QFileInfo::exists(clip))
        return clip;
    const QString lead = QString::number(leadMs / 1000.0, 'f', 3);
    // clang-format off
    const bool made = run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-itsoffset", lead,
                                     "-f", "lavfi", "-i",
                                     QString("testsrc2=s=640x480:r=%1:d=3,drawbox=c=white:t=fill:"
                                             "enable='between(t,2,2.07)'").arg(framesPerSecond),
                                     "-f", "lavfi", "-i",
                                     QString("aevalsrc='0.5*gte(t,2+%1)*sin(2*PI*1000*t)':s=48000:d=%2")
                                         .arg(lead, QString::number(3 + leadMs / 1000.0, 'f', 3)),
                                     "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast",
                                     "-c:a", "aac", clip})
                          .has_value();
    // clang-format on
    return made ? clip : QString();
}

QString TestHandheldFormat::convert(int preset, const QStringList &input, const QString &name,
                                    bool withLibxvid)
{
    const QString output = m_dir.filePath(name);
    QFile::remove(output);
    const QStringList arguments =
        input + QString::fromStdString(qualityPreset(preset).options).split(' ', Qt::SkipEmptyParts)
        + QStringList{output};
    return run(m_front, arguments, withLibxvid ? m_ffmpeg : m_withoutLibxvid) ? output : QString();
}

void TestHandheldFormat::handheldFormat_data()
{
    // clang-format off
    QTest::addColumn<int>("preset");
    QTest::addColumn<bool>("withLibxvid");
    QTest::addColumn<int>("audioKbps");
    QTest::addColumn<int>("framesPerSecond");
    QTest::addColumn<int>("leadMs");

    QTest::newRow("1 very good") << 1 << true << 192 << 25 << 23;
    QTest::newRow("2 good") << 2 << true << 160 << 25 << 23;
    QTest::newRow("3 average") << 3 << true << 128 << 25 << 23;
    QTest::newRow("4 good video") << 4 << true << 128 << 25 << 23;
    QTest::newRow("5 good sound") << 5 << true << 160 << 25 << 23;
    QTest::newRow("3 average, mpeg4 for want of libxvid") << 3 << false << 128 << 25 << 23;
    // Here the picture rounds towards the sound's start: without the
    // picture's delay it would show 35 ms before the beep.
    QTest::newRow("3 average, 30 fps, sound 12 ms ahead") << 3 << true << 128 << 30 << 12;
    // clang-format on
}

void TestHandheldFormat::handheldFormat()
{
    QFETCH(int, preset);
    QFETCH(bool, withLibxvid);
    QFETCH(int, audioKbps);
    QFETCH(int, framesPerSecond);
    QFETCH(int, leadMs);

    const QString clip = makeClip(QString("clip-%1-%2.mp4").arg(framesPerSecond).arg(leadMs),
                                  framesPerSecond, leadMs);
    QVERIFY(!clip.isEmpty());
    const QString output = convert(preset, {"-i", clip}, "preset.avi", withLibxvid);
    QVERIFY(!output.isEmpty());

    const QJsonArray streams =
        QJsonDocument::fromJson(
            run(m_ffprobe,
                {"-v", "error", "-of", "json", "-show_entries",
                 "stream=codec_type,codec_name,codec_tag_string,width,height,r_frame_rate,"
                 "avg_frame_rate,sample_rate,bit_rate,has_b_frames,profile",
                 output})
                .value_or(QByteArray()))
            .object()
            .value("streams")
            .toArray();
    const QJsonObject video = streamOfType(streams, "video");
    const QJsonObject audio = streamOfType(streams, "audio");
    QCOMPARE(FrontFixture::handheldStreams(output), QString("mpeg4,XVID,320,240 mp3,48000"));
    QCOMPARE(video.value("r_frame_rate").toString(), "30/1");
    QCOMPARE(video.value("avg_frame_rate").toString(), "30/1");
    QCOMPARE(video.value("has_b_frames").toInt(), 0);
    // B-frames and MPEG quantisation would each make it Advanced Simple
    // Profile, which players of this class need not decode.
    QCOMPARE(video.value("profile").toString(), "Simple Profile");
    QVERIFY(qAbs(audio.value("bit_rate").toString().toDouble() / 1000 - audioKbps)
            <= audioKbps * 0.02);

    // The stream's own header: no quarter-pixel motion, no sprites (global
    // motion compensation), progressive, 320x240.
    // clang-format off
    const QByteArray firstPacket = run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-i", output,
                                                  "-map", "0:v", "-c", "copy", "-frames:v", "1",
                                                  "-f", "rawvideo", "-"}).value_or(QByteArray());
    // clang-format on
    // Each encoder signs its stream in user data.
    QVERIFY(firstPacket.contains(withLibxvid ? "XviD" : "Lavc"));
    const VolHeader header = readVolHeader(firstPacket);
    QVERIFY2(header.found, "no video object layer header in the first picture");
    QCOMPARE(header.spriteEnable, 0u);
    QCOMPARE(header.quarterSample, 0u);
    QCOMPARE(header.interlaced, 0u);
    QCOMPARE(header.width, 320u);
    QCOMPARE(header.height, 240u);

    // The first pictures: a key frame at zero, then one every 1/30 s, none
    // of the slots empty.
    const QJsonArray frames =
        QJsonDocument::fromJson(
            run(m_ffprobe,
                {"-v", "error", "-of", "json", "-select_streams", "v", "-read_intervals", "%+#4",
                 "-show_entries", "frame=best_effort_timestamp_time,pkt_size,pict_type", output})
                .value_or(QByteArray()))
            .object()
            .value("frames")
            .toArray();
    QCOMPARE(frames.size(), 4);
    QCOMPARE(frames[0].toObject().value("pict_type").toString(), "I");
    const QStringList times{"0.000000", "0.033333", "0.066667", "0.100000"};
    for (int index = 0; index < 4; ++index) {
        const QJsonObject frame = frames[index].toObject();
        QCOMPARE(frame.value("best_effort_timestamp_time").toString(), times[index]);
        QVERIFY(frame.value("pkt_size").toString().toInt() > 0);
    }

    // Picture and sound in step as a player shows them: the flash's picture
    // and the beep's first sample, both counted from the file's start.
    // clang-format off
    const QByteArray pictures = run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-i", output,
                                               "-vf", "scale=4:4,format=gray", "-f", "rawvideo", "-"}).value_or(QByteArray());
    // clang-format on
    int flash = -1;
    for (int frame = 0; frame * 16 < pictures.size() && flash < 0; ++frame) {
        int sum = 0;
        for (int pixel = 0; pixel < 16; ++pixel)
            sum += uchar(pictures[frame * 16 + pixel]);
        if (sum / 16 > 200)
            flash = frame;
    }
    // clang-format off
    const QByteArray sound = run(m_ffmpeg, {"-hide_banner", "-loglevel", "error", "-nostdin", "-i", output,
                                            "-vn", "-ac", "1", "-f", "s16le", "-"}).value_or(QByteArray());
    // clang-format on
    const auto *samples = reinterpret_cast<const qint16 *>(sound.constData());
    qsizetype beep = -1;
    for (qsizetype sample = 0; sample < sound.size() / 2 && beep < 0; ++sample) {
        if (qAbs(int(samples[sample])) > 3000)
            beep = sample;
    }
    QVERIFY(flash > 0 && beep > 0);
    const double flashTime = flash / 30.0;
    const double beepTime = beep / 48000.0;
    qInfo("flash at %.3f s, beep at %.3f s", flashTime, beepTime);
    // The beep where the source has it, after the MP3 encoder's 1105 samples.
    QVERIFY(qAbs(beepTime - (2 + leadMs / 1000.0 + 0.023)) < 0.01);
    QVERIFY2(qAbs(flashTime - beepTime) < 1.0 / 30,
             qPrintable(QString::number(flashTime - beepTime)));
}

void TestHandheldFormat::realRate_data()
{
    // clang-format off
    QTest::addColumn<int>("preset");
    QTest::addColumn<bool>("withLibxvid");
    QTest::addColumn<int>("videoKbps");

    QTest::newRow("1 very good") << 1 << true << 300;
    QTest::newRow("3 average") << 3 << true << 150;
    QTest::newRow("3 average, mpeg4 for want of libxvid") << 3 << false << 150;
    // clang-format on
}

// Half a minute of grainy moving picture with sound, made on the fly at the
// handheld's size so that the encoder is most of the work.
void TestHandheldFormat::realRate()
{
    QFETCH(int, preset);
    QFETCH(bool, withLibxvid);
    QFETCH(int, videoKbps);

    const QString output = convert(preset,
                                   {"-f", "lavfi", "-i",
                                    "testsrc2=s=320x240:r=30:d=30,noise=alls=4:allf=t[out0];"
                                    "sine=r=48000:d=30[out1]"},
                                   "rate.avi", withLibxvid);
    QVERIFY(!output.isEmpty());
    const QList<QByteArray> sizes =
        run(m_ffprobe, {"-v", "error", "-select_streams", "v", "-show_entries", "packet=size",
                        "-of", "csv=p=0", output})
            .value_or(QByteArray())
            .split('\n');
    qint64 bytes = 0;
    int packets = 0;
    for (const QByteArray &size : sizes) {
        if (!size.trimmed().isEmpty()) {
            bytes += size.trimmed().toLongLong();
            ++packets;
        }
    }
    QCOMPARE(packets, 900);
    const double kbps = bytes * 8 / 30.0 / 1000;
    qInfo("asked %d kbit/s, got %.1f", videoKbps, kbps);
    QVERIFY2(qAbs(kbps - videoKbps) <= videoKbps * 0.1, qPrintable(QString::number(kbps)));
}

QTEST_GUILESS_MAIN(TestHandheldFormat)
#include "tst_handheldformat.moc"
