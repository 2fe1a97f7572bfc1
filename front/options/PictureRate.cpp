// SPDX-License-Identifier: GPL-3.0-or-later
#include "options/PictureRate.h"

#include <cstdlib>

namespace {

struct NamedRate
{
    const char *name;
    double rate;
};

constexpr NamedRate NamedRates[] = {
    {"ntsc", 30000.0 / 1001}, {"pal", 25}, {"film", 24}, {"ntsc-film", 24000.0 / 1001}};

// A whole number or a decimal, and nothing after it.
std::optional<double> numberIn(const std::string &text)
{
    // Without this, strtod would stop at the start, which is also the end of an empty text, and
    // the check below would let 0 through.
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> pictureRateIn(const std::string &text)
{
    for (const NamedRate &named : NamedRates) {
        if (text == named.name)
            return named.rate;
    }
    std::optional<double> rate;
    if (const std::string::size_type slash = text.find('/'); slash != std::string::npos) {
        const auto numerator = numberIn(text.substr(0, slash));
        const auto denominator = numberIn(text.substr(slash + 1));
        // "30000/1001" gives about 29.97; "25/0" or "25/x" leaves the rate empty.
        if (numerator && denominator && *denominator > 0)
            rate = *numerator / *denominator;
    } else {
        rate = numberIn(text);
    }
    // Written as a negated range so that a NaN from strtod, which fails every comparison, is
    // refused along with zero, negative and infinite rates.
    if (!rate || !(*rate > 0 && *rate < 1e6))
        return std::nullopt;
    return rate;
}

std::optional<double> pictureRateOf(const std::vector<std::string> &command)
{
    std::optional<double> rate;
    bool picture = true;
    // The last argument is the output's name, never an option.
    for (std::size_t index = 0; index + 1 < command.size(); ++index) {
        const std::string &option = command[index];
        if (option == "-i") {
            // What came before was for the input.
            rate.reset();
            picture = true;
            // Steps over the input's name, so that a file called "-r" or "-vn" is not read as an
            // option.
            ++index;
        } else if ((option == "-r" || option == "-r:v") && index + 2 < command.size()) {
            rate = pictureRateIn(command[++index]);
        } else if (option == "-vn") {
            picture = false;
        }
    }
    return picture ? rate : std::nullopt;
}
