// Project1: the program's start-up. Creates the main window (Unit1) and the
// settings dialog (Unit2), runs until the main window closes, then empties the job.

#include <QApplication>

#include "ConversionJob.h"
#include "Unit1.h"
#include "Unit2.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // No display name: Qt would add it to every other window's title. The
    // main window's own title is the program's name on the taskbar.
    QApplication::setApplicationName(QStringLiteral("vexor-video-converter"));

    TForm1 Form1;
    // The icon and the settings dialog wait for the first frame, which does
    // not need them; both are there long before a hand can reach the icon.
    QObject::connect(&Form1, &TForm1::firstFrameDrawn, &Form1, [&Form1] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));
        Form1.setSettingsDialog(new TForm2(&Form1));  // hidden, and destroyed with Form1
    }, Qt::SingleShotConnection);
    Form1.show();
    const int status = QApplication::exec();
    releaseJob();
    return status;
}
