// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ICONTIPS_H
#define ICONTIPS_H

#include <QString>

struct ConversionJob;

// What the three icons say about the job, as tooltips and as the names a
// screen reader reads: Open Video names the chosen video, Video Settings the
// preset, Convert Video what it will write and where.
struct IconTips
{
    QString openVideo;
    QString videoSettings;
    QString convertVideo;
};

IconTips iconTips(const ConversionJob &job);

#endif
