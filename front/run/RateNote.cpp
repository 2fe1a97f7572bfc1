// SPDX-License-Identifier: GPL-3.0-or-later
// The decision whether the last line tells the real rate, and its words.
#include "run/RateNote.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

std::optional<double> kilobitsOf(const std::string &rate)
{
    std::size_t end = 0;
    double number = 0;
    try {
        // stod throws when no number leads the text, the empty string included; otherwise end
        // marks where the unit begins, so "1.5M" gives 1.5 and "M".
        number = std::stod(rate, &end);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    const std::string unit = rate.substr(end);
    // stod also takes leading spaces, signs, inf and nan; wanting a digit first turns them away.
    if (!std::isdigit(static_cast<unsigned char>(rate.front())) || number <= 0)
        return std::nullopt;
    if (unit.empty())
        return number / 1000;
    if (unit == "k" || unit == "K")
        return number;
    if (unit == "M")
        return number * 1000;
    return std::nullopt;
}

std::optional<double> realKilobits(const RateFacts &facts)
{
    if (!facts.askedKilobits || !facts.videoBytes || !facts.seconds || *facts.seconds <= 0)
        return std::nullopt;
    // 300000 bytes over 20 s are 2400 kbit, so 120 kbit/s.
    return double(*facts.videoBytes) * 8 / 1000 / *facts.seconds;
}

std::string rateNote(const RateFacts &facts)
{
    const std::optional<double> real = realKilobits(facts);
    // A value in real proves that the asked rate and the length are set. For 150 asked the limit
    // is 172.5: 170 stays silent, 180 is told.
    if (!real || *facts.askedKilobits <= 0 || *facts.seconds < RateSettlingSeconds
        || *real <= *facts.askedKilobits * RateNoteMargin)
        return {};
    return " The picture is too detailed for " + std::to_string(std::lround(*facts.askedKilobits))
           + " kb/s; its video is " + std::to_string(std::lround(*real)) + " kb/s.";
}
