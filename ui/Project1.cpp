// Project1: the program's start-up. Creates the main window (Unit1) and the
// settings dialog (Unit2), runs until the main window closes, then empties the job.

#include <QApplication>

#include "ConversionJob.h"
#include "Unit1.h"
#include "Unit2.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vexor-video-converter"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vexor Video Converter"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icon.png")));

    TForm1 Form1;
    TForm2 Form2(&Form1);
    Form1.setSettingsDialog(&Form2);
    Form1.show();
    const int status = QApplication::exec();
    releaseJob();
    return status;
}
