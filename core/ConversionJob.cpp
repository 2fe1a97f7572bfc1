// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConversionJob.h"

// Builds the one job on the first call to Job().
ConversionJob &Job()
{
    static ConversionJob job;
    return job;
}

void releaseJob()
{
    // The third {} blanks EncoderOptions too, overriding its preset default.
    Job() = ConversionJob{{}, {}, {}};
}
