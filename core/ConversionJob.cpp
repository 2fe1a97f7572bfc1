/*
 * Keeps the program's single job, built on first use.
 */
#include "ConversionJob.h"

ConversionJob &Job()
{
    static ConversionJob job;
    return job;
}

void releaseJob()
{
    // The third empty value matters: ConversionJob{} would bring back preset 1's options.
    Job() = ConversionJob{{}, {}, {}};
}
