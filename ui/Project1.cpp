// Project1: the program's start-up. Creates the main window (Unit1), which
// makes the settings dialog (Unit2), runs until the main window closes, then
// empties the job.

#include <QApplication>

#include "ConversionJob.h"
#include "Unit1.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // No display name: Qt would add it to every other window's title. The
    // main window's own title is the program's name on the taskbar.
    QApplication::setApplicationName(QStringLiteral("vexor-video-converter"));

    TForm1 Form1;
    Form1.show();
    const int status = QApplication::exec();
    releaseJob();
    return status;
}
