// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "StartFolderPlan.h"

namespace {

// A text every encoder front holds and FFmpeg does not: the name of the
// variable that hands it FFmpeg.
const QByteArray FrontMark = QByteArrayLiteral("VEXOR_FFMPEG");

// A copy made by QFile::copy (CopyFileW) keeps the size and the last
// written time of the installed front; the uninstaller takes the same two
// for "still the copy we put there".
FoundFront foundFront(const QString &copy, const QString &front)
{
    const QFileInfo there(copy);
    if (!there.exists())
        return FoundFront::Missing;
    const QFileInfo installed(front);
    if (there.isFile() && there.size() == installed.size()
        && there.lastModified().toUTC() == installed.lastModified().toUTC())
        return FoundFront::Ours;
    QFile file(copy);
    if (there.isFile() && file.open(QIODevice::ReadOnly) && file.readAll().contains(FrontMark))
        return FoundFront::OlderFront;
    return FoundFront::UsersOwn;
}

}  // namespace

bool enterStartFolder(QString &problem)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    StartFacts facts;
    facts.current = QDir::currentPath();
    facts.programFolder = programFolder;
    // The installer's uninstall.exe; a portable folder has none.
    facts.installed = QFileInfo(programFolder + QStringLiteral("/uninstall.exe")).isFile();
    facts.currentHoldsEncoder =
        QFileInfo(QDir::current().filePath(QStringLiteral("ffmpeg.exe"))).isFile();
    facts.videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const StartPlan plan = planStartFolder(facts);
    if (plan.stay)
        return true;
    if (!plan.problem.isEmpty()) {
        problem = plan.problem;
        return false;
    }

    const QString work = QDir::toNativeSeparators(plan.work);
    if (!QDir().mkpath(plan.work)) {
        problem = QStringLiteral("cannot make the folder for converted videos, %1.").arg(work);
        return false;
    }
    const QString front = programFolder + QStringLiteral("/ffmpeg.exe");
    const QString copy = plan.work + QStringLiteral("/ffmpeg.exe");
    const FoundFront found = foundFront(copy, front);
    if (copiesFront(found)) {
        if (found == FoundFront::OlderFront)
            QFile::remove(copy);
        if (!QFile::copy(front, copy)) {
            problem =
                QStringLiteral(
                    "cannot copy the encoder front %1 into the folder for converted videos, %2.")
                    .arg(QDir::toNativeSeparators(front), work);
            return false;
        }
    }
    if (!QDir::setCurrent(plan.work)) {
        problem = QStringLiteral("cannot enter the folder for converted videos, %1.").arg(work);
        return false;
    }
    // The videos are there, not in the work folder: Open Video opens there first.
    if (!qEnvironmentVariableIsSet("VEXOR_OPEN_FOLDER"))
        qputenv("VEXOR_OPEN_FOLDER", QDir::toNativeSeparators(facts.videos).toLocal8Bit());
    return true;
}
