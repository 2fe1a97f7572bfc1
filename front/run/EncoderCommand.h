// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ENCODERCOMMAND_H
#define ENCODERCOMMAND_H

#include <string>
#include <vector>

#include "encoder/RunResult.h"

// On Windows the partial is a name with the output's ending, which tells
// FFmpeg the format; elsewhere FFmpeg is handed the open file itself
// (/proc/self/fd/N), whose name tells nothing.
#ifdef _WIN32
constexpr bool PartialNameTellsFormat = true;
#else
constexpr bool PartialNameTellsFormat = false;
#endif

// libxvid gives the better picture at the program's bit rates (see
// bench/codec-ssim); FFmpeg's own mpeg4 encoder is there in every build.
constexpr const char *PreferredXvidEncoder = "libxvid";
constexpr const char *FallbackXvidEncoder = "mpeg4";

// What FFmpeg is told: the partial in place of the output, and -y, as the
// front has asked already and the partial, made by the front, is there:
// FFmpeg would otherwise ask about it, or refuse it under -n. When the
// partial's name does not tell the format, and the command does not, it is
// told by the output's name. Without a partial the arguments stay as given.
std::vector<std::string> argumentsForFfmpeg(const std::vector<std::string> &arguments,
                                            const std::string &outputPath,
                                            const std::string &partialPath,
                                            bool partialNameTellsFormat = PartialNameTellsFormat);

// The command with the first input, when it is input, read from readPath
// instead: the source the front opened once (see SourceFile). The command
// the user is shown keeps the name.
std::vector<std::string> withInputRead(const std::vector<std::string> &arguments,
                                       const std::string &input, const std::string &readPath);

// A line of FFmpeg's with readPath, the open source it was told to read,
// named as the user named it: "clip.mp4: Invalid data found ...". A longer
// descriptor's number (/proc/self/fd/30 for /proc/self/fd/3) is left.
std::string withSourceNamed(const std::string &line, const std::string &readPath,
                            const std::string &name);

// The command as the user sees it before FFmpeg starts, as the program gave
// it: on Windows the line the system hands over, elsewhere one for a shell.
std::string shownCommand(const std::string &program, const std::vector<std::string> &arguments);

// The quiet command that tells whether this FFmpeg's encoder works.
std::vector<std::string> encoderCheckArguments(const std::string &encoder);

// Whether a run is worth repeating with the fallback Xvid encoder: it failed
// by itself (nobody stopped it) and asked for Xvid. Whether the encoders
// work is looked at only then, as that costs FFmpeg starts.
bool fallbackMayHelp(const RunResult &result, bool xvidRequested);

// The line that says the run is repeated with the fallback encoder.
std::string fallbackLine(const std::string &preferred, const std::string &fallback);

#endif
