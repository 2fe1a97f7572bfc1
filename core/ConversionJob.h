// SPDX-License-Identifier: GPL-3.0-or-later
// The job strings WorkFolder, InputFile and EncoderOptions: written by the
// main window (Unit1) and the settings dialog (Unit2), read by Convert.

#ifndef CONVERSIONJOB_H
#define CONVERSIONJOB_H

#include <string>

#include "QualityPresets.h"

// What the user has chosen so far. Paths are kept as the bytes the file
// system uses, so any name the user can pick survives unchanged.
struct ConversionJob
{
    std::string WorkFolder;  // where the encoder is looked for and output.avi is written
    std::string InputFile;   // full path of the source video
    // Option text of the preset the settings dialog shows as chosen. The
    // dialog opens with preset 1 chosen, so the job starts with its text too:
    // without options FFmpeg would write a 640x480 file at its own defaults,
    // which the handheld cannot play. Use Settings replaces it.
    std::string EncoderOptions = qualityPreset(DefaultPreset).options;
};

// The program's one job: as a new ConversionJob at start, alive until exit.
ConversionJob &Job();

// Empties the job at exit.
void releaseJob();

#endif
