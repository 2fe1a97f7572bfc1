// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLASSICOPTIONS_H
#define CLASSICOPTIONS_H

#include <optional>
#include <string>
#include <vector>

#include "source/ColourTags.h"
#include "source/SourceFacts.h"

// What the translation needs to know about the FFmpeg it will run and the
// console it runs in; the translation itself looks at nothing else.
struct TranslationSettings
{
    // The encoder that stands in for the old "xvid": libxvid or mpeg4.
    std::string xvidEncoder = "libxvid";
    // Whether someone can answer FFmpeg's "Overwrite? [y/N]" question.
    bool canAskBeforeOverwrite = true;
    // What FFprobe told about the first input; without it the picture and
    // sound go through as the classic command has them.
    std::optional<SourceFacts> source;
};

// Turns a command line in the program's classic option dialect (without the
// program name) into one today's FFmpeg understands:
//   -vcodec xvid  ->  -vcodec <xvidEncoder> -vtag XVID, and that encoder's
//                     quality options before the output file
//   -acodec mp3   ->  -acodec libmp3lame
//   -b 150kb      ->  -b:v 150k     (every -b/-ab number is kbit/s)
//   -ab 128       ->  -b:a 128k
// A -b or -ab followed by another of its kind for the same file is left out,
// as the later one always won. A conversion gets -fps_mode cfr before its
// output file, and -n first when nobody can be asked about overwriting.
// An Xvid conversion with MP3 audio at a given -ar and no -vf of its own also
// gets, before its output file, the picture delayed by the MP3 encoder's
// delay and FFmpeg's shift of the time stamps turned off, so that the AVI's
// first picture slot holds a real picture in step with the sound.
// With the source's facts, a command of its own size (-s WxH) and no -vf of
// its own gets the video filters the source needs to come out right in that
// size (see SourceFilters.h), ahead of that delay in one -vf; with no -ac or
// -af of its own, many-channel sound gets -ac 2.
// Everything else, file names included, is passed on unchanged.
struct TranslatedCommand
{
    std::vector<std::string> arguments;
    // Whether the command asks for "xvid", so that another xvidEncoder
    // would give another translation.
    bool xvidRequested = false;
    // What an Xvid picture holds once the source's filters made it: with the
    // source's facts, a size of its own and no -vf of its own. Empty when
    // the front cannot tell.
    std::optional<ColourTags> colourTags;
};
TranslatedCommand translateClassicCommand(const std::vector<std::string> &arguments,
                                          const TranslationSettings &settings = {});

// The translated arguments alone.
std::vector<std::string> translateClassicOptions(const std::vector<std::string> &arguments,
                                                 const TranslationSettings &settings = {});

// The file a conversion writes: its last argument, when that is a file name
// rather than an option or an option's value. Empty when there is none, or
// when the output is "-", FFmpeg's standard output.
std::string outputFileOf(const std::vector<std::string> &arguments);

// The rest read a command line by the same table of options that take a
// value, as FFmpeg reads it: in "-i a -vf -y o.avi", "-y" is -vf's value.

// The names of the inputs a command reads: the values of its -i options.
// An empty one means the user chose no video.
std::vector<std::string> inputFilesOf(const std::vector<std::string> &arguments);
// The first of them, or empty.
std::string firstInputOf(const std::vector<std::string> &arguments);
// Whether option (such as -y or -n) is given as an option, not as a value.
bool hasOption(const std::vector<std::string> &arguments, const std::string &option);
// The format given for the output: the last -f after the last -i; empty
// when FFmpeg is left to tell it from the file's name.
std::string outputFormatOf(const std::vector<std::string> &arguments);
// The value of the last of options (the names of one setting, such as
// -vcodec and -c:v) given before the output file; empty when none is given.
std::string lastValueOf(const std::vector<std::string> &arguments,
                        const std::vector<std::string> &options);
// The format FFmpeg would tell from a file name's ending, for when it is
// handed the file without its name; empty for an ending not known here.
std::string formatForName(const std::string &name);
// The arguments with every use of option (one that takes no value) left out.
std::vector<std::string> withoutOption(const std::vector<std::string> &arguments,
                                       const std::string &option);

#endif
