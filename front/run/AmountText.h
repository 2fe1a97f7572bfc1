// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef AMOUNTTEXT_H
#define AMOUNTTEXT_H

#include <cstdint>
#include <string>

// A file's size as file managers show it, in decimal units: "512 bytes",
// "7.3 kB", "153 MB", "1.2 GB". One decimal below 100 of a unit, none
// above, where it would only be noise.
std::string sizeText(std::uintmax_t bytes);

// A length of video as people read it: the progress line's clock text
// ("0:12", "3:00", "1:02:03") from ten seconds on; below that, seconds
// with the decimals that keep a short run from reading as none at all
// ("4.4 s", "0.07 s").
std::string lengthText(double seconds);

// The same, exactly, for the full report: "7310400 bytes", "180.03 s".
std::string exactSizeText(std::uintmax_t bytes);
std::string exactLengthText(double seconds);

#endif
