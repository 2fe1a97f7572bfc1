// SPDX-License-Identifier: GPL-3.0-or-later
#include "source/SourceFacts.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// One "section.key=value" line of FFprobe's flat output, its value
// unquoted. Only the entries asked for come back, none of them free text.
using Entries = std::map<std::string, std::string>;

Entries entriesOf(const std::string &output)
{
    Entries entries;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        entries[line.substr(0, equals)] = value;
    }
    return entries;
}

std::string textOf(const Entries &entries, const std::string &key)
{
    const auto found = entries.find(key);
    if (found == entries.end() || found->second == "unknown" || found->second == "N/A")
        return {};
    return found->second;
}

int numberOf(const Entries &entries, const std::string &key)
{
    return std::atoi(textOf(entries, key).c_str());
}

// The first stream of a kind, as the prefix of its keys; empty if none.
// How many streams of the type ("video") the source holds.
int streamsOf(const Entries &entries, const std::string &type)
{
    int count = 0;
    for (int index = 0;; ++index) {
        const auto found = entries.find("streams.stream." + std::to_string(index) + ".codec_type");
        if (found == entries.end())
            return count;
        count += found->second == type ? 1 : 0;
    }
}

std::string firstStream(const Entries &entries, const std::string &type)
{
    for (int index = 0;; ++index) {
        const std::string prefix = "streams.stream." + std::to_string(index) + ".";
        const auto found = entries.find(prefix + "codec_type");
        if (found == entries.end())
            return {};
        if (found->second == type)
            return prefix;
    }
}

// The first of the stream's side data entries named key (".rotation"),
// with its value; null when there is none.
const std::string *sideDataEntry(const Entries &entries, const std::string &stream,
                                 const std::string &key)
{
    const std::string list = stream + "side_data_list.side_data.";
    for (auto entry = entries.lower_bound(list); entry != entries.end(); ++entry) {
        if (entry->first.compare(0, list.size(), list) != 0)
            break;
        const std::string &name = entry->first;
        if (name.size() > key.size()
            && name.compare(name.size() - key.size(), key.size(), key) == 0)
            return &entry->second;
    }
    return nullptr;
}

// A number FFprobe gives as a whole number or as a fraction ("10000000/10000");
// 0 when there is none or it is not one.
double rationalOf(const std::string *text)
{
    if (!text)
        return 0;
    char *end = nullptr;
    const double numerator = std::strtod(text->c_str(), &end);
    if (*end != '/')
        return numerator;
    const double denominator = std::strtod(end + 1, nullptr);
    return denominator > 0 ? numerator / denominator : 0;
}

// The display matrix says how far the picture is turned; FFprobe gives it
// as -90 for a picture that has to be turned 90 degrees counter-clockwise.
int rotationOf(const Entries &entries, const std::string &stream)
{
    const std::string *rotation = sideDataEntry(entries, stream, ".rotation");
    if (!rotation)
        return 0;
    const int degrees = std::atoi(rotation->c_str());
    // Right angles only; a picture a few degrees askew is left as it is.
    const int turned = ((-degrees % 360) + 360) % 360;
    return turned % 90 == 0 ? turned : 0;
}

}  // namespace

std::vector<std::string> sourceProbeArguments(const std::string &input)
{
    return {"-v",
            "error",
            "-show_entries",
            "format=duration"
            ":stream=codec_type,codec_name,width,height,sample_aspect_ratio,pix_fmt,field_order,"
            "color_transfer,color_primaries,color_space,color_range,avg_frame_rate,"
            "channels,channel_layout,sample_rate"
            ":stream_side_data=rotation,max_luminance,max_content",
            "-of",
            "flat",
            "-i",
            input};
}

SourceFacts readSourceFacts(const std::string &probeOutput)
{
    const Entries entries = entriesOf(probeOutput);
    SourceFacts facts;
    if (const std::string duration = textOf(entries, "format.duration"); !duration.empty())
        facts.durationSeconds = std::strtod(duration.c_str(), nullptr);

    facts.videoStreams = streamsOf(entries, "video");
    if (const std::string video = firstStream(entries, "video"); !video.empty()) {
        facts.hasVideo = true;
        facts.videoCodec = textOf(entries, video + "codec_name");
        facts.width = numberOf(entries, video + "width");
        facts.height = numberOf(entries, video + "height");
        const std::string aspect = textOf(entries, video + "sample_aspect_ratio");
        if (const auto colon = aspect.find(':'); colon != std::string::npos) {
            facts.sampleAspectNum = std::atoi(aspect.substr(0, colon).c_str());
            facts.sampleAspectDen = std::atoi(aspect.substr(colon + 1).c_str());
        }
        facts.rotation = rotationOf(entries, video);
        facts.pixelFormat = textOf(entries, video + "pix_fmt");
        facts.fieldOrder = textOf(entries, video + "field_order");
        facts.colorTransfer = textOf(entries, video + "color_transfer");
        facts.colorPrimaries = textOf(entries, video + "color_primaries");
        facts.colorSpace = textOf(entries, video + "color_space");
        facts.colorRange = textOf(entries, video + "color_range");
        facts.frameRate = textOf(entries, video + "avg_frame_rate");
        facts.masteringPeakNits = rationalOf(sideDataEntry(entries, video, ".max_luminance"));
        facts.contentPeakNits = rationalOf(sideDataEntry(entries, video, ".max_content"));
    }
    if (const std::string audio = firstStream(entries, "audio"); !audio.empty()) {
        facts.hasAudio = true;
        facts.audioCodec = textOf(entries, audio + "codec_name");
        facts.audioChannels = numberOf(entries, audio + "channels");
        facts.channelLayout = textOf(entries, audio + "channel_layout");
        facts.sampleRate = numberOf(entries, audio + "sample_rate");
    }
    return facts;
}
