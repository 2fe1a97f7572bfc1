// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/ProgressText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Where the conversion is, within the source's length once known.
double positionOf(const EncoderProgress &progress, std::optional<double> duration, bool finished)
{
    // A finished run counts as the whole source, even if the last progress stopped a little short
    // of it or told no position.
    if (finished && duration)
        return *duration;
    const double position = progress.positionSeconds.value_or(0.0);
    // Capped at the source's length, so the time left computed from it can't fall below zero for a
    // position past the end.
    return duration ? std::min(position, *duration) : position;
}

std::string speedText(double speed)
{
    char text[32];
    // One decimal only below 10: 9.6 gives "9.6x", 12.3 gives "12x".
    std::snprintf(text, sizeof(text), speed < 10 ? "%.1fx" : "%.0fx", speed);
    return text;
}

// "0:41 of 1:00  9.6x  0:19 left", or "0:41 converted  9.6x".
std::string statusText(const EncoderProgress &progress, std::optional<double> duration,
                       bool finished, const char *separator)
{
    const double position = positionOf(progress, duration, finished);
    std::string text =
        clockText(position) + (duration ? " of " + clockText(*duration) : " converted");
    if (progress.speed && !finished) {
        text += separator + speedText(*progress.speed);
        // The video still to do is divided by the speed: at 0:20 of 1:00 and 2.0x, 40 seconds of
        // video are "0:20 left".
        if (duration)
            text += separator + clockText((*duration - position) / *progress.speed) + " left";
    }
    return text;
}

}  // namespace

std::string clockText(double seconds)
{
    // Rounded before it is split, so 59.6 becomes 60 and reads "1:00", never "0:60". Negative
    // values count as zero.
    const long whole = seconds > 0 ? long(std::lround(seconds)) : 0;
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof(text), "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof(text), "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::optional<int> percentDone(const EncoderProgress &progress, std::optional<double> duration,
                               bool finished)
{
    // A length of zero gives no percentage either, which also keeps the division below from
    // dividing by zero.
    if (!duration || *duration <= 0)
        return std::nullopt;
    if (finished)
        return 100;
    // Rounded down, so a percentage is shown only once it is reached: 41 of 60 seconds is 68.3,
    // shown as 68.
    const int percent = int(std::floor(100 * positionOf(progress, duration, false) / *duration));
    // A position at the source's length gives 100 here and is held at 99 until the run has
    // finished.
    return std::clamp(percent, 0, 99);
}

std::string progressLine(const EncoderProgress &progress, std::optional<double> duration,
                         bool finished, int width)
{
    const int room = std::max(width - 1, 0);
    const std::optional<int> percent = percentDone(progress, duration, finished);
    std::string status = statusText(progress, duration, finished, "  ");
    if (percent) {
        char number[16];
        // Padded to three places, so the text after the number stays in its column as the
        // percentage grows.
        std::snprintf(number, sizeof(number), "%3d %%  ", *percent);
        status = number + status;
        // The bar takes what is left, within reason, and goes first when
        // there is no room for it.
        const int barWidth = std::min(40, room - int(status.size()) - 3);
        // The 3 taken off above are the two brackets and the space. With 59 columns of room and a
        // status of 36, the bar gets 20; with less than 10 it is left out.
        if (barWidth >= 10) {
            // Whole-number division rounds down: 42 % of a bar of 20 fills 8 places and leaves 12
            // dashes.
            const int filled = *percent * barWidth / 100;
            status = "[" + std::string(std::size_t(filled), '#')
                     + std::string(std::size_t(barWidth - filled), '-') + "] " + status;
        }
    }
    // Only a line without a bar can be too long, as the bar is sized to fit the room.
    if (int(status.size()) > room)
        status.resize(std::size_t(room));
    return status;
}

std::optional<std::string> plainProgressLine(const EncoderProgress &progress,
                                             std::optional<double> duration, bool finished,
                                             int &step)
{
    if (const std::optional<int> percent = percentDone(progress, duration, finished)) {
        const int tenth = *percent / 10;
        // A step starting at 0 keeps the run silent below 10 %. A jump from 19 to 45 % gives one
        // line, for 40 %, and a tenth already told isn't repeated.
        if (tenth <= step)
            return std::nullopt;
        step = tenth;
        return "Converted " + std::to_string(tenth * 10)
               + " %: " + statusText(progress, duration, finished, ", ") + ".";
    }
    const double position = positionOf(progress, duration, finished);
    const int minute = int(position / 60);
    // The finishing line is returned even within a minute already told, so a short run still gets
    // one.
    if (minute <= step && !finished)
        return std::nullopt;
    // Here step counts minutes, above it counts tenths, so one step must not serve calls with and
    // without a source length.
    step = minute;
    std::string line = "Converted " + clockText(position) + " of video";
    if (progress.speed && !finished)
        line += ", " + speedText(*progress.speed);
    return line + ".";
}
