// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONVERSIONREFUSAL_H
#define CONVERSIONREFUSAL_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/EncoderCommand.h"
#include "run/RunEnding.h"
#include "source/SourceFacts.h"

// What the front saw of the output before the conversion, for the rules
// that refuse one.
struct OutputLook
{
    std::string path;  // as the command gives it
    // Something is there that a video cannot replace.
    bool notAFile = false;
    // Whether an input is the output under another name.
    std::function<bool(const std::string &)> isSameFileAs;
    // What is there when it is not a file, in words; empty when unknown.
    std::string notAFileKind;
};

// Whether an input is empty: the user pressed Convert Video before choosing
// a video. Looked at before the folder is locked.
bool choosesNoVideo(const std::vector<std::string> &arguments);

// Why a conversion into output must not start, the inputs looked at in
// their order; nothing when it may.
std::optional<Refusal> refusalOf(const std::vector<std::string> &arguments,
                                 const OutputLook &output,
                                 bool partialNameTellsFormat = PartialNameTellsFormat);

// The question before a file is replaced, as FFmpeg asks it; when output
// is a link, it names target, the file that would be replaced. Both made
// visible already.
std::string overwriteQuestion(const std::string &output, const std::string &target);

// Whether the source the user chose is no video, from FFprobe's look at it
// (probed: the file was given to FFprobe; facts: its answer, empty when it
// could not read the file): refused before anything is asked or written,
// rather than with FFmpeg's words after the question. A source whose format
// the command gives (-f) is left to FFmpeg, as FFprobe was not told it.
std::optional<Refusal> noVideoRefusalOf(const std::vector<std::string> &arguments, bool probed,
                                        const std::optional<SourceFacts> &facts);

#endif
