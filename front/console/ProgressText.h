// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROGRESSTEXT_H
#define PROGRESSTEXT_H

#include <optional>
#include <string>

#include "encoder/ProgressReader.h"

// A length of time as people read it: "0:07", "1:02", "1:02:03".
std::string clockText(double seconds);

// The whole percent done, 0 to 100; empty without a source length.
// 100 only when finished: a run that has not ended is at most at 99.
std::optional<int> percentDone(const EncoderProgress &progress, std::optional<double> duration,
                               bool finished);

// The one line that shows how far a conversion is, to be written over in
// place on a terminal of width columns. It never takes the last column, so
// that the terminal never wraps it:
//   [#########-----------]  42 %  0:41 of 1:00  9.6x  0:19 left
// Without the source's length: position and speed only.
std::string progressLine(const EncoderProgress &progress, std::optional<double> duration,
                         bool finished, int width);

// For output that is not a terminal: a plain line each time the run passes
// another tenth of the way (a minute of video, without the source's length).
// step is the last tenth (or minute) told, updated when a line is returned.
std::optional<std::string> plainProgressLine(const EncoderProgress &progress,
                                             std::optional<double> duration, bool finished,
                                             int &step);

#endif
