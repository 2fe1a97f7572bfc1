#include "ClassicOptions.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

namespace {

// Options whose next argument is a value, never an option of its own, even
// when it starts with a dash: a file called "-b" given to -i is a file.
bool takesValue(const std::string &option)
{
    static const std::set<std::string> options = {
        "-i", "-vcodec", "-acodec", "-b", "-ab", "-r", "-s", "-ar", "-ac", "-f",
        "-t", "-ss", "-vf", "-af", "-vtag", "-aspect", "-metadata", "-fps_mode", "-vsync",
        "-g", "-me_quality", "-mbd", "-trellis", "-flags", "-cmp", "-subcmp", "-maxrate", "-bufsize",
        "-avoid_negative_ts",
    };
    return options.count(option) > 0;
}

// Whether option is given as an option, not merely as some option's value.
bool hasOption(const std::vector<std::string> &arguments, const std::string &option)
{
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        if (arguments[index] == option)
            return true;
        if (takesValue(arguments[index]))
            ++index;
    }
    return false;
}

// The classic encoder read "800kb", "192" and "128k" alike as kbit/s: the
// leading number counts and the letters after it do not. Empty when the value
// does not start with a number; it is then passed on for FFmpeg to judge.
std::string kilobitsPerSecond(const std::string &value)
{
    std::size_t end = 0;
    while (end < value.size() && std::isdigit(static_cast<unsigned char>(value[end])))
        ++end;
    if (end == 0)
        return {};
    if (end < value.size() && value[end] == '.') {
        std::size_t fraction = end + 1;
        while (fraction < value.size() && std::isdigit(static_cast<unsigned char>(value[fraction])))
            ++fraction;
        if (fraction > end + 1)
            end = fraction;
    }
    return value.substr(0, end) + "k";
}

// What each encoder that can stand in for "xvid" is told on top of the rate.
// A key frame at most every ten seconds (scene cuts get one anyway) instead
// of FFmpeg's twelve frames leaves the bits to the picture; trellis
// quantisation adds a little more. FFmpeg's mpeg4 needs its better mode
// decision to come near libxvid, and a rate cap, as it overshoots by a fifth
// otherwise. None of it leaves what handheld players decode, Simple Profile:
// no B-frames (in an AVI they also put the first picture a frame late), no
// MPEG quantisation, quarter-pixel motion or global motion compensation,
// though B-frames and MPEG quantisation would gain most. Figures in the
// README.
std::vector<std::string> xvidQualityOptions(const std::string &encoder, const std::string &videoRate)
{
    struct EncoderOptions
    {
        const char *encoder;
        std::vector<std::string> options;
    };
    static const std::vector<EncoderOptions> table = {
        {"libxvid", {"-g", "300", "-trellis", "1"}},
        {"mpeg4", {"-g", "300", "-mbd", "rd", "-trellis", "1", "-flags", "+mv4+aic", "-cmp", "2",
                   "-subcmp", "2"}},
    };
    std::vector<std::string> options = {"-g", "300"};
    for (const EncoderOptions &row : table) {
        if (encoder == row.encoder)
            options = row.options;
    }
    if (encoder == "mpeg4" && !videoRate.empty()) {
        std::ostringstream buffer;
        buffer << std::stod(videoRate) * 2 << 'k';
        options.insert(options.end(), {"-maxrate", videoRate, "-bufsize", buffer.str()});
    }
    return options;
}

// The value that follows option, or empty when option is not given.
std::string valueOf(const std::vector<std::string> &arguments, const std::string &option)
{
    std::string value;
    for (std::size_t index = 0; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == option)
            value = arguments[index + 1];
        if (takesValue(arguments[index]))
            ++index;
    }
    return value;
}

bool isWholeNumber(const std::string &text)
{
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Options that make the picture start at time zero in step with the sound.
// The MP3 encoder puts 1105 samples of its own delay before the first sound,
// and FFmpeg shifts every stream by that much so that no time stamp is
// negative; the AVI then gets an empty first picture slot and a picture one
// frame late. Instead the picture alone is delayed by the encoder's delay,
// and the constant frame rate fills slot zero with the first real picture.
// Only for Xvid with MP3 at a known sample rate, never over a filter of the
// user's.
std::vector<std::string> startInStep(const std::vector<std::string> &arguments)
{
    const std::string sampleRate = valueOf(arguments, "-ar");
    if (valueOf(arguments, "-vcodec") != "xvid" || valueOf(arguments, "-acodec") != "mp3"
        || !isWholeNumber(sampleRate) || hasOption(arguments, "-vf")
        || hasOption(arguments, "-avoid_negative_ts"))
        return {};
    return {"-vf", "setpts=PTS+1105/" + sampleRate + "/TB", "-avoid_negative_ts", "disabled"};
}

// Whether the same option comes again before the next input file, so that
// this one would have been overridden.
bool repeatedLater(const std::vector<std::string> &arguments, std::size_t index)
{
    for (std::size_t later = index + 2; later < arguments.size(); ++later) {
        if (arguments[later] == "-i")
            return false;
        if (arguments[later] == arguments[index])
            return true;
        if (takesValue(arguments[later]))
            ++later;
    }
    return false;
}

// The index of the output file, or arguments.size() when there is none.
std::size_t outputIndex(const std::vector<std::string> &arguments)
{
    bool hasInput = false;
    std::size_t output = arguments.size();
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string &argument = arguments[index];
        if (argument == "-i")
            hasInput = true;
        if (takesValue(argument)) {
            ++index;
            continue;
        }
        const bool isOption = argument.size() > 1 && argument[0] == '-';
        if (!isOption && index + 1 == arguments.size())
            output = index;
    }
    return hasInput ? output : arguments.size();
}

} // namespace

std::vector<std::string> translateClassicOptions(const std::vector<std::string> &arguments,
                                                 const TranslationSettings &settings)
{
    std::vector<std::string> translated;
    const std::size_t output = outputIndex(arguments);
    const bool isConversion = output < arguments.size();

    // Without a terminal, FFmpeg would take whatever stdin holds as the
    // answer to its overwrite question; -n makes that answer a plain no.
    if (isConversion && !settings.canAskBeforeOverwrite && !hasOption(arguments, "-y")
        && !hasOption(arguments, "-n"))
        translated.push_back("-n");

    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string &argument = arguments[index];
        const bool hasValue = takesValue(argument) && index + 1 < arguments.size();

        if (index == output && valueOf(arguments, "-vcodec") == "xvid") {
            // Pairs of option and value; one the command gives itself stays its own.
            const std::vector<std::string> quality =
                xvidQualityOptions(settings.xvidEncoder, kilobitsPerSecond(valueOf(arguments, "-b")));
            for (std::size_t option = 0; option + 1 < quality.size(); option += 2) {
                if (!hasOption(arguments, quality[option]))
                    translated.insert(translated.end(), {quality[option], quality[option + 1]});
            }
        }
        if (index == output && !hasOption(arguments, "-fps_mode") && !hasOption(arguments, "-vsync")) {
            // Today's AVI muxer keeps -r 30 as a variable rate with empty
            // index entries for dropped frames; players then show fewer.
            translated.push_back("-fps_mode");
            translated.push_back("cfr");
        }
        if (index == output) {
            const std::vector<std::string> timing = startInStep(arguments);
            translated.insert(translated.end(), timing.begin(), timing.end());
        }

        if (!hasValue) {
            translated.push_back(argument);
            continue;
        }

        const std::string &value = arguments[index + 1];
        ++index;

        if (argument == "-vcodec" && value == "xvid") {
            translated.insert(translated.end(), {argument, settings.xvidEncoder, "-vtag", "XVID"});
        } else if (argument == "-acodec" && value == "mp3") {
            translated.insert(translated.end(), {argument, "libmp3lame"});
        } else if ((argument == "-b" || argument == "-ab") && !kilobitsPerSecond(value).empty()) {
            if (repeatedLater(arguments, index - 1))
                continue;
            translated.push_back(argument == "-b" ? "-b:v" : "-b:a");
            translated.push_back(kilobitsPerSecond(value));
        } else {
            translated.insert(translated.end(), {argument, value});
        }
    }
    return translated;
}

std::string outputFileOf(const std::vector<std::string> &arguments)
{
    const std::size_t output = outputIndex(arguments);
    if (output >= arguments.size() || arguments[output] == "-")
        return {};
    return arguments[output];
}
