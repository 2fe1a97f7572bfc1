// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/SoundApart.h"

#include <algorithm>

namespace {

using Arguments = std::vector<std::string>;

// Where an option goes when the run is split: to the sound's FFmpeg, to the
// picture's, or to both.
enum class Goes { Sound, Picture, Both };

struct Placing
{
    const char *option;
    Goes goes;
};

// The options a conversion's output may have, each taking a value, and
// where each goes. Options without a stream of their own set every
// encoder's: the MP3 encoder reads none of the picture's (-g, -trellis, a
// rate cap), but its flags (-flags +qscale makes its rate variable), which
// it gets as before. Anything else (a -map, a cut with -t or -ss, another
// sound encoder, a second input) keeps the run whole: its meaning in two
// runs is not known to be the same.
constexpr Placing OutputOptions[] = {
    {"-acodec", Goes::Sound},       {"-b:a", Goes::Sound},
    {"-ar", Goes::Sound},           {"-ac", Goes::Sound},
    {"-af", Goes::Sound},           {"-flags", Goes::Both},
    {"-vcodec", Goes::Picture},     {"-vtag", Goes::Picture},
    {"-b:v", Goes::Picture},        {"-r", Goes::Picture},
    {"-s", Goes::Picture},          {"-g", Goes::Picture},
    {"-trellis", Goes::Picture},    {"-mbd", Goes::Picture},
    {"-cmp", Goes::Picture},        {"-subcmp", Goes::Picture},
    {"-me_quality", Goes::Picture}, {"-maxrate", Goes::Picture},
    {"-bufsize", Goes::Picture},    {"-threads", Goes::Picture},
    {"-threads:v", Goes::Picture},  {"-fps_mode", Goes::Picture},
    {"-vsync", Goes::Picture},      {"-filter_threads", Goes::Picture},
    {"-vf", Goes::Picture},         {"-avoid_negative_ts", Goes::Picture},
    {"-f", Goes::Picture},          {"-metadata", Goes::Picture},
};

// What may come before the input: FFmpeg's own settings, and the pace the
// source is read at, which both take.
constexpr const char *Flags[] = {"-y", "-n", "-nostdin", "-hide_banner", "-nostats", "-re"};
constexpr const char *Settings[] = {"-loglevel", "-v", "-readrate"};

template<std::size_t Size> bool among(const char *const (&names)[Size], const std::string &word)
{
    return std::find(std::begin(names), std::end(names), word) != std::end(names);
}

const Placing *placingOf(const std::string &option)
{
    for (const Placing &placing : OutputOptions) {
        if (option == placing.option)
            return &placing;
    }
    return nullptr;
}

// The words before the input, when they are all settings both may take.
std::optional<Arguments> settingsBefore(const Arguments &arguments, std::size_t input)
{
    Arguments settings;
    for (std::size_t at = 0; at < input; ++at) {
        if (among(Flags, arguments[at])) {
            settings.push_back(arguments[at]);
        } else if (among(Settings, arguments[at]) && at + 1 < input) {
            settings.insert(settings.end(), {arguments[at], arguments[at + 1]});
            ++at;
        } else {
            return std::nullopt;
        }
    }
    return settings;
}

}  // namespace

std::optional<SoundApartRun> soundApart(const Arguments &arguments, const SourceFacts *source,
                                        const std::string &soundInput)
{
    if (soundInput.empty() || !source || source->videoStreams != 1 || !source->hasAudio)
        return std::nullopt;
    const auto input = std::find(arguments.begin(), arguments.end(), "-i");
    if (input == arguments.end() || arguments.end() - input < 3)
        return std::nullopt;
    const std::size_t inputAt = std::size_t(input - arguments.begin());
    const std::optional<Arguments> settings = settingsBefore(arguments, inputAt);
    if (!settings)
        return std::nullopt;
    const std::string &sourceName = arguments[inputAt + 1];

    Arguments soundOptions;
    Arguments pictureOptions;
    std::string soundEncoder;
    for (std::size_t at = inputAt + 2; at + 1 < arguments.size(); ++at) {
        const std::string &option = arguments[at];
        if (option == "-y" || option == "-n") {
            pictureOptions.push_back(option);
            continue;
        }
        const Placing *placing = placingOf(option);
        if (!placing || at + 2 >= arguments.size())
            return std::nullopt;
        const std::string &value = arguments[++at];
        if (option == "-acodec")
            soundEncoder = value;
        if (placing->goes != Goes::Picture)
            soundOptions.insert(soundOptions.end(), {option, value});
        if (placing->goes != Goes::Sound)
            pictureOptions.insert(pictureOptions.end(), {option, value});
    }
    if (soundEncoder != "libmp3lame")
        return std::nullopt;

    SoundApartRun run;
    // The sound's FFmpeg says nothing but its errors, which the front reads;
    // its MP3 stream carries no header that would need a seek.
    run.sound = *settings;
    if (std::find(run.sound.begin(), run.sound.end(), "-nostdin") == run.sound.end())
        run.sound.push_back("-nostdin");
    run.sound.insert(run.sound.end(), {"-i", sourceName, "-vn", "-sn", "-dn"});
    run.sound.insert(run.sound.end(), soundOptions.begin(), soundOptions.end());
    run.sound.insert(run.sound.end(),
                     {"-hide_banner", "-loglevel", "error", "-f", "mp3", "pipe:1"});

    // The picture is the source's one video stream, the sound the MP3 as it
    // comes, copied.
    run.picture = *settings;
    run.picture.insert(run.picture.end(), {"-i", sourceName, "-f", "mp3", "-i", soundInput, "-map",
                                           "0:v:0", "-map", "1:a:0", "-c:a", "copy"});
    run.picture.insert(run.picture.end(), pictureOptions.begin(), pictureOptions.end());
    run.picture.push_back(arguments.back());
    return run;
}

std::string shownSoundApart(const std::string &shownSound, const std::string &shownPicture,
                            int descriptor)
{
    return shownPicture + " " + std::to_string(descriptor) + "< <(" + shownSound + ")";
}
