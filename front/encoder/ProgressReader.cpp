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

} // namespace

bool ProgressReader::take(const char *bytes, std::size_t count)
{
    bool completed = false;
    m_lines.take(bytes, count, [&](const std::string &line, char) { completed = read(line) || completed; });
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
            m_coming.positionSeconds = *microseconds < 0 ? 0.0 : *microseconds / 1e6;
    } else if (key == "speed") {
        // "9.6x", or "N/A" before there is a rate to tell.
        if (const auto speed = numberIn(value); speed && *speed > 0)
            m_coming.speed = speed;
    } else if (key == "progress") {
        m_coming.ended = value == "end";
        // A block without a value keeps the last one known.
        if (!m_coming.positionSeconds)
            m_coming.positionSeconds = m_current.positionSeconds;
        if (!m_coming.speed)
            m_coming.speed = m_current.speed;
        m_current = m_coming;
        m_coming = EncoderProgress{};
        return true;
    }
    return false;
}
