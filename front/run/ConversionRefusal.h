#ifndef CONVERSIONREFUSAL_H
#define CONVERSIONREFUSAL_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/EncoderCommand.h"
#include "run/RunEnding.h"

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

#endif
