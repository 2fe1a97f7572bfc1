// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartFolderPlan.h"

#include <QDir>

const char *const WorkFolderName = "Vexor Video Converter";

namespace {

// A Windows folder with forward slashes and no slash at its end, written
// out here rather than by QDir::fromNativeSeparators, which leaves
// backslashes alone on other systems, where the tests run too.
QString cleaned(const QString &folder)
{
    QString text = QDir::cleanPath(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')));
    while (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

bool sameFolder(const QString &first, const QString &second)
{
    return cleaned(first).compare(cleaned(second), Qt::CaseInsensitive) == 0;
}

}  // namespace

StartPlan planStartFolder(const StartFacts &facts)
{
    StartPlan plan;
    // The program's own ffmpeg.exe is the installed front, in a folder the
    // user cannot write: that one does not count.
    if (!facts.installed
        || (facts.currentHoldsEncoder && !sameFolder(facts.current, facts.programFolder)))
        return plan;
    plan.stay = false;
    if (facts.videos.isEmpty()) {
        plan.problem =
            QStringLiteral("Windows names no Videos folder for this user, so there is no folder "
                           "for converted videos.");
        return plan;
    }
    plan.work = cleaned(facts.videos) + QLatin1Char('/') + QLatin1String(WorkFolderName);
    return plan;
}

bool copiesFront(FoundFront found)
{
    return found == FoundFront::Missing || found == FoundFront::OlderFront;
}
