/*
 * Picks facts out of FFmpeg's log as its bytes arrive, and answers two questions about its
 * argument list. take cuts the bytes into lines, and read matches each line against fixed phrases
 * and sets members that nothing here clears again. finish has to follow the last take, as a final
 * line without a line ending is still waiting in m_line.
 */
#include "EncoderReport.h"

#include <cstdio>

namespace {

// "  Duration: 00:02:45.03, start: 0.000000, bitrate: 1205 kb/s"
std::optional<double> durationOf(const std::string &line)
{
    const std::string::size_type at = line.find("Duration: ");
    if (at == std::string::npos)
        return std::nullopt;
    int hours = 0;
    int minutes = 0;
    double seconds = 0;
    // The 10 skips "Duration: " itself. "00:02:45.03" reads as 0, 2 and 45.03, which makes 165.03
    // seconds.
    if (std::sscanf(line.c_str() + at + 10, "%d:%d:%lf", &hours, &minutes, &seconds) != 3)
        return std::nullopt;  // "Duration: N/A"
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

bool contains(const std::string &line, const char *text)
{
    return line.find(text) != std::string::npos;
}

} // namespace

void EncoderReport::read(const std::string &line)
{
    if (!sourceSeconds && contains(line, "Duration: "))
        sourceSeconds = durationOf(line);
    if (contains(line, "[q] command received."))
        stoppedByKey = true;
    if (contains(line, "Exiting normally, received signal"))
        closedOnSignal = true;
    if (contains(line, "No space left on device"))
        diskFull = true;
}

void EncoderReport::take(const char *bytes, std::size_t count)
{
    for (std::size_t index = 0; index < count; ++index) {
        const char character = bytes[index];
        // A "\r\n" pair ends two lines, the second one empty, which matches no phrase.
        if (character == '\n' || character == '\r') {
            read(m_line);
            m_line.clear();
        } else if (m_line.size() < 4096) {
            // Past 4096 bytes the rest of a line is dropped, which bounds the memory used.
            m_line += character;
        }
    }
}

void EncoderReport::finish()
{
    read(m_line);
    m_line.clear();
}

std::vector<std::string> inputFilesOf(const std::vector<std::string> &arguments)
{
    std::vector<std::string> inputs;
    for (std::size_t index = 0; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == "-i")
            inputs.push_back(arguments[++index]);
    }
    return inputs;
}

bool hasFlag(const std::vector<std::string> &arguments, const std::string &option)
{
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        // The word after -i is a file name, even if it is spelled like the option.
        if (arguments[index] == "-i")
            ++index;
        else if (arguments[index] == option)
            return true;
    }
    return false;
}
