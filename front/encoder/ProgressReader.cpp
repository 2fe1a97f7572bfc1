// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/ProgressReader.h"

#include <cstdlib>

namespace {

// A number FFmpeg wrote, or nothing for "N/A" and anything else.
std::optional<double> numberIn(const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return std::nullopt;
    return value;
}

// The newer value where the block has one, else the one known before.
std::optional<double> newest(const std::optional<double> &coming,
                             const std::optional<double> &known)
{
    return coming ? coming : known;
}

}  // namespace

ProgressReader::ProgressReader(std::optional<double> pictureRate)
    : m_pictureRate(pictureRate && *pictureRate > 0 ? pictureRate : std::nullopt)
{}

bool ProgressReader::take(const char *bytes, std::size_t count)
{
    bool completed = false;
    m_lines.take(bytes, count,
                 [&](const std::string &line, char) { completed = read(line) || completed; });
    return completed;
}

bool ProgressReader::read(const std::string &line)
{
    const std::string::size_type equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "out_time_us") {
        // Before the first frame is out FFmpeg may write a time below zero.
        if (const auto microseconds = numberIn(value))
            m_coming.outTimeSeconds = *microseconds < 0 ? 0.0 : *microseconds / 1e6;
    } else if (key == "frame") {
        if (const auto frames = numberIn(value); frames && *frames >= 0)
            m_coming.frames = frames;
    } else if (key == "speed") {
        // "9.6x", or "N/A" before there is a rate to tell.
        if (const auto speed = numberIn(value); speed && *speed > 0)
            m_coming.speed = speed;
    } else if (key == "progress") {
        // A block without a value keeps the last one known.
        m_known = {newest(m_coming.outTimeSeconds, m_known.outTimeSeconds),
                   newest(m_coming.frames, m_known.frames), newest(m_coming.speed, m_known.speed)};
        m_coming = Values{};
        m_current = told(m_known);
        m_current.ended = value == "end";
        return true;
    }
    return false;
}

EncoderProgress ProgressReader::told(const Values &values) const
{
    EncoderProgress progress;
    if (!values.frames || !m_pictureRate) {
        progress.positionSeconds = values.outTimeSeconds;
        progress.speed = values.speed;
        return progress;
    }
    const double picture = *values.frames / *m_pictureRate;
    progress.positionSeconds = picture;
    // FFmpeg's speed is out_time per second of work; the picture's is in the
    // same proportion to it as the picture is to out_time.
    if (values.speed && values.outTimeSeconds && *values.outTimeSeconds > 0 && picture > 0)
        progress.speed = *values.speed * picture / *values.outTimeSeconds;
    return progress;
}
