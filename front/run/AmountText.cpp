// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/AmountText.h"

#include <cmath>
#include <cstdio>

#include "console/ProgressText.h"

namespace {

// A number with as many decimals as asked, and its unit.
std::string printed(double value, int decimals, const char *unit)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%.*f %s", decimals, value, unit);
    return text;
}

}  // namespace

std::string sizeText(std::uintmax_t bytes)
{
    if (bytes < 1000)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    // The value is divided by 1000 once before the loop, so the list starts at kB.
    constexpr const char *Units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes) / 1000;
    std::size_t unit = 0;
    // Rounding decides the unit: 999 600 bytes read "1.0 MB", not "1000 kB".
    while (std::lround(value) >= 1000 && unit + 1 < std::size(Units)) {
        value /= 1000;
        ++unit;
    }
    // The rounded tenths choose the decimals: 99.94 gives 999 and prints 99.9, while 99.96 gives
    // 1000 and prints 100 rather than 100.0.
    return printed(value, std::lround(value * 10) < 1000 ? 1 : 0, Units[unit]);
}

std::string lengthText(double seconds)
{
    // With one decimal 9.96 would read "10.0 s", so the clock text takes over just before ten.
    if (seconds >= 9.95)
        return clockText(seconds);
    // Two decimals would turn 0.996 into "1.00 s"; from here on it reads "1.0 s".
    if (seconds >= 0.995)
        return printed(seconds, 1, "s");
    // A negative length or NaN fails each comparison and prints as "0.00 s".
    return printed(seconds > 0 ? seconds : 0.0, 2, "s");
}

std::string exactSizeText(std::uintmax_t bytes)
{
    return std::to_string(bytes) + " bytes";
}

std::string exactLengthText(double seconds)
{
    return printed(seconds, 2, "s");
}
