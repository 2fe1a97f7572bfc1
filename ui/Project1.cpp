// SPDX-License-Identifier: GPL-3.0-or-later
// Project1: the program's start-up. Creates the main window (Unit1), which
// makes the settings dialog (Unit2), runs until the main window closes, then
// empties the job.

#include <cstdio>

#include <QApplication>

#include "ConversionJob.h"
#include "DroppedVideo.h"
#include "VisibleText.h"
#include "Unit1.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // No display name: Qt would add it to every other window's title. The
    // main window's own title is the program's name on the taskbar.
    QApplication::setApplicationName(QStringLiteral("vexor-video-converter"));

    TForm1 Form1;
    // A video handed over by a file manager's Open With is chosen as a drop
    // chooses one; anything else on the command line is left, with a word.
    QStringList ignored;
    const QString video = argumentVideo(QApplication::arguments().mid(1), ignored);
    for (const QString &reason : ignored)
        std::fprintf(stderr, "vexor-video-converter: ignored %s\n",
                     visibleText(reason.toStdString()).c_str());
    if (!video.isEmpty())
        Form1.chooseVideo(video);
    Form1.show();
    const int status = QApplication::exec();
    releaseJob();
    return status;
}
