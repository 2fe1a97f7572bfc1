#ifndef CONVERSIONJOB_H
#define CONVERSIONJOB_H

#include <string>

// What the user has chosen so far. Paths are kept as the bytes the file
// system uses, so any name the user can pick survives unchanged.
struct ConversionJob
{
    std::string WorkFolder;      // where the encoder is looked for and output.avi is written
    std::string InputFile;       // full path of the source video
    std::string EncoderOptions;  // option text of the confirmed preset, empty until then
};

// The program's one job: empty at start, alive until exit.
ConversionJob &Job();

// Empties the job at exit.
void releaseJob();

#endif
