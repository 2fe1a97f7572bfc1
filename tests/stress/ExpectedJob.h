// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef EXPECTEDJOB_H
#define EXPECTEDJOB_H

#include <QPoint>
#include <QStringList>

#include <string>
#include <vector>

#include "QualityPresets.h"

class RecordingLauncher;
class TForm1;
class TForm2;

// What the program should hold after the clicks so far, worked out by the
// test on its own: the job, the preset the settings dialog shows as chosen,
// the commands handed to the launcher, and where the main window stands.
class ExpectedJob
{
public:
    std::string workFolder;
    std::string inputFile;
    // The dialog shows preset 1 chosen from the start, and the job holds its options.
    std::string encoderOptions = qualityPreset(DefaultPreset).options;
    int selectedPreset = DefaultPreset;
    // Each as its text and as its arguments, the encoder's path first.
    std::vector<std::string> commands;
    std::vector<std::vector<std::string>> argumentLists;
    QPoint mainWindowPosition;

    // Use Settings: the chosen preset's options become the job's.
    void confirmPreset();
    // Convert Video with the encoder in place: one more command.
    void convert();

    // Every way the program differs from this, in words; empty when none.
    QStringList differences(const TForm1 &form1, const TForm2 &form2,
                            const RecordingLauncher &launcher) const;
};

#endif
