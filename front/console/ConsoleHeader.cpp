// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/ConsoleHeader.h"

#include <cstdlib>

#include "console/ProgressText.h"
#include "options/ClassicOptions.h"
#include "VisibleText.h"

namespace {

// These 8 columns count towards the width below, as each wrapped line starts with them.
constexpr const char *Indent = "        ";
// The header's lines keep within an 80-column terminal, short of its last
// column as the progress line is, so that none of them wraps mid-word.
constexpr std::size_t Columns = 79;

// Codec names as FFmpeg and FFprobe write them, in the words on a box.
struct CodecName
{
    const char *codec;
    const char *shown;
};

// The source's codecs and the command's encoders are looked up in the same table, which is why
// "mp3" and "libmp3lame" both stand here with one shown name.
constexpr CodecName CodecNames[] = {
    {"h264", "H.264"},        {"hevc", "H.265"},        {"mpeg4", "MPEG-4"},  {"libxvid", "Xvid"},
    {"mpeg2video", "MPEG-2"}, {"mpeg1video", "MPEG-1"}, {"vp8", "VP8"},       {"vp9", "VP9"},
    {"av1", "AV1"},           {"mjpeg", "Motion JPEG"}, {"theora", "Theora"}, {"wmv2", "WMV"},
    {"wmv3", "WMV"},          {"aac", "AAC"},           {"mp3", "MP3"},       {"libmp3lame", "MP3"},
    {"mp2", "MP2"},           {"ac3", "AC-3"},          {"eac3", "E-AC-3"},   {"opus", "Opus"},
    {"vorbis", "Vorbis"},     {"flac", "FLAC"},         {"wmav2", "WMA"},     {"alac", "ALAC"},
};

std::string codecText(const std::string &codec)
{
    for (const CodecName &name : CodecNames) {
        if (codec == name.codec)
            return name.shown;
    }
    // The many PCM variants differ only in their ending, so "pcm_s16le" and "pcm_u8" both read
    // "PCM".
    if (codec.compare(0, 4, "pcm_") == 0)
        return "PCM";
    // A name not in the table is shown as it stands, through visibleText() since it comes from
    // outside.
    return visibleText(codec);
}

// Lets an unknown word drop out of a sentence without leaving a double space behind.
std::string withSpace(const std::string &text)
{
    return text.empty() ? text : text + " ";
}

// "1:00, 1920x1080 H.264 video, stereo AAC sound"
std::string sourceLine(const SourceFacts &facts)
{
    std::string line =
        facts.durationSeconds ? clockText(*facts.durationSeconds) + " long" : "length unknown";
    if (facts.hasVideo) {
        line += ", ";
        // Both sides must be known; half a picture size is left out entirely.
        if (facts.width > 0 && facts.height > 0)
            line += std::to_string(facts.width) + "x" + std::to_string(facts.height) + " ";
        line += withSpace(codecText(facts.videoCodec)) + "video";
    } else {
        line += ", no picture";
    }
    if (facts.hasAudio) {
        // The layout's name is preferred, as in "stereo"; without one the count stands in, as in
        // "6-channel", and with neither the codec comes first.
        std::string channels = visibleText(facts.channelLayout);
        if (channels.empty() && facts.audioChannels > 0)
            channels = std::to_string(facts.audioChannels) + "-channel";
        line += ", " + withSpace(channels) + withSpace(codecText(facts.audioCodec)) + "sound";
    } else {
        line += ", no sound";
    }
    return line;
}

// "150k" -> "150 kb/s"
std::string rateText(std::string rate)
{
    // The rate is the function's own copy, so the caller's text keeps its suffix.
    if (!rate.empty() && (rate.back() == 'k' || rate.back() == 'K'))
        rate.pop_back();
    return visibleText(rate) + " kb/s";
}

// The parts of "320x240 at 30 fps, Xvid video at 150 kb/s, MP3 sound at
// 128 kb/s, 48000 Hz": picture, video and sound.
std::vector<std::string> targetParts(const std::vector<std::string> &command)
{
    // A part is added only when the command asks for something of it, so the list may hold fewer
    // than three parts or be empty.
    std::vector<std::string> parts;
    std::string picture = visibleText(lastValueOf(command, {"-s"}));
    // A rate without a size gives "at 30 fps", with no space in front.
    if (const std::string rate = lastValueOf(command, {"-r"}); !rate.empty())
        picture += (picture.empty() ? "" : " ") + std::string("at ") + visibleText(rate) + " fps";
    if (!picture.empty())
        parts.push_back(picture);
    // The spellings of one option are looked up together, so the command may use whichever it
    // likes.
    const std::string videoCodec = lastValueOf(command, {"-vcodec", "-c:v", "-codec:v"});
    const std::string videoRate = lastValueOf(command, {"-b:v", "-b"});
    // Either value is enough: a rate alone reads "video at 150 kb/s", a codec alone "Xvid video".
    if (!videoCodec.empty() || !videoRate.empty())
        parts.push_back(withSpace(codecText(videoCodec)) + "video"
                        + (videoRate.empty() ? "" : " at " + rateText(videoRate)));
    const std::string soundCodec = lastValueOf(command, {"-acodec", "-c:a", "-codec:a"});
    const std::string soundRate = lastValueOf(command, {"-b:a", "-ab"});
    const std::string sampleRate = lastValueOf(command, {"-ar"});
    // The sample rate only ever follows a codec or bit rate; on its own it adds no part.
    if (!soundCodec.empty() || !soundRate.empty())
        parts.push_back(withSpace(codecText(soundCodec)) + "sound"
                        + (soundRate.empty() ? "" : " at " + rateText(soundRate))
                        + (sampleRate.empty() ? "" : ", " + visibleText(sampleRate) + " Hz"));
    return parts;
}

// The parts after the indent, as many a line as fit; a part too long for a
// line of its own is left whole for the terminal to wrap.
void addWrapped(std::vector<std::string> &lines, const std::vector<std::string> &parts)
{
    std::string line;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        // The comma belongs to the part before it, so it is counted in the width and never starts
        // a line.
        const std::string part = parts[index] + (index + 1 < parts.size() ? "," : "");
        // The 1 is the space between parts. In the example above, the indent and the first two
        // parts with their commas take 50 columns; the sound part has 31, and 50 + 1 + 31 = 82 is
        // over 79, so it starts a new line.
        if (!line.empty() && line.size() + 1 + part.size() > Columns) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? Indent : " ") + part;
    }
    // Writes the last line, which the loop leaves unfinished; with no parts at all, no line is
    // added.
    if (!line.empty())
        lines.push_back(line);
}

}  // namespace

// Names, paths and option values pass through visibleText() on their way into the lines, so
// control characters in them cannot act on the terminal. Each entry is one line without a line
// break, which is left to the caller.
std::vector<std::string> consoleHeader(const std::string &sourcePath,
                                       const std::optional<SourceFacts> &source,
                                       const std::string &targetPath,
                                       const std::vector<std::string> &command)
{
    std::vector<std::string> lines{"Source: " + visibleText(sourcePath)};
    // Without facts the source's path stands alone, rather than above a line of unknowns.
    if (source)
        lines.push_back(Indent + sourceLine(*source));
    lines.push_back("Target: " + visibleText(targetPath));
    addWrapped(lines, targetParts(command));
    return lines;
}

std::string messagesNote(bool keyboard)
{
    // The first piece is made a std::string because two plain literals or pointers cannot be
    // joined with +.
    return std::string("Only FFmpeg's warnings and errors are shown; set ") + FullReportVariable
           + "=1 for its full report."
           + (keyboard ? " Press q to stop early and keep what is converted." : "");
}
