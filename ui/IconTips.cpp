// SPDX-License-Identifier: GPL-3.0-or-later
#include "IconTips.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ConversionJob.h"
#include "EncoderCommand.h"

namespace {

// Builds the icons' tip texts from a job it only reads, so they are a snapshot to be rebuilt once
// the job changes.
QString nativePath(const std::string &path)
{
    return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
}

QString tr(const char *text)
{
    return QCoreApplication::translate("IconTips", text);
}

}  // namespace

IconTips iconTips(const ConversionJob &job)
{
    IconTips tips;
    const QString video = nativePath(job.InputFile);
    tips.openVideo = video.isEmpty() ? tr("Open Video: no video chosen yet")
                                     : tr("Open Video: %1 chosen").arg(video);

    QString preset = tr("options of no preset");
    // The options must match a preset's exactly, or the fallback text stays. The loop does not
    // stop at a match, so the last of several equal rows gives the caption.
    for (const QualityPreset &row : qualityPresets()) {
        if (row.options == job.EncoderOptions)
            preset = QString::fromStdString(row.caption).trimmed();
    }
    tips.videoSettings = tr("Video Settings: %1").arg(preset);

    const QString output = nativePath(outputPath(job.WorkFolder));
    // One arg() call fills all three places in a single pass, so a "%2" inside a file name is not
    // taken for a placeholder.
    tips.convertVideo =
        video.isEmpty() ? tr("Convert Video: choose a video first; it will write %1").arg(output)
                        : tr("Convert Video: writes %1 from %2, %3")
                              .arg(output, QFileInfo(video).fileName(), preset);
    return tips;
}
