// SPDX-License-Identifier: GPL-3.0-or-later
#include "options/ClassicOptions.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <sstream>

#include "source/SoundMixdown.h"
#include "source/SourceFilters.h"

namespace {

using Arguments = std::vector<std::string>;

// Options whose next argument is a value, never an option of its own, even
// when it starts with a dash: a file called "-b" given to -i is a file. The
// one table every reader of a command line walks, the console's header too.
bool takesValue(const std::string &option)
{
    static const std::set<std::string> options = {
        "-i", "-vcodec", "-acodec", "-b", "-ab", "-r", "-s", "-ar", "-ac", "-f", "-t", "-ss", "-vf",
        "-af", "-vtag", "-aspect", "-metadata", "-fps_mode", "-vsync", "-g", "-me_quality", "-mbd",
        "-trellis", "-flags", "-cmp", "-subcmp", "-maxrate", "-bufsize", "-avoid_negative_ts",
        "-threads", "-threads:v", "-filter_threads",
        // The translated command's own names.
        "-c:v", "-codec:v", "-c:a", "-codec:a", "-b:v", "-b:a"};
    return options.count(option) > 0;
}

// One argument of the command line, with its value when it is an option
// that takes one: "-b 150kb" is one item, "-y" and "out.avi" are one each.
struct Item
{
    std::string option;
    std::optional<std::string> value;
};

// A command line read once into items, with the questions the rewrites ask
// about it.
class Command
{
public:
    explicit Command(const Arguments &arguments)
    {
        for (std::size_t index = 0; index < arguments.size(); ++index) {
            if (takesValue(arguments[index]) && index + 1 < arguments.size()) {
                items.push_back({arguments[index], arguments[index + 1]});
                ++index;
            } else {
                items.push_back({arguments[index], std::nullopt});
            }
        }
        output = outputItem();
    }

    // Whether option is given as an option, not merely as some option's value.
    bool has(const std::string &option) const
    {
        return std::any_of(items.begin(), items.end(),
                           [&](const Item &item) { return item.option == option; });
    }

    // Whether option is given for the output, after the last input, in any
    // of its forms: -threads also for -threads:v, as either sets the
    // encoder's own.
    bool givesForOutput(const std::string &option) const
    {
        const auto nameOf = [](const std::string &word) { return word.substr(0, word.find(':')); };
        bool given = false;
        for (const Item &item : items) {
            if (item.option == "-i")
                given = false;
            else if (nameOf(item.option) == nameOf(option))
                given = true;
        }
        return given;
    }

    // The value of the last option given, or empty when it is not given.
    std::string valueOf(const std::string &option) const
    {
        std::string value;
        for (const Item &item : items) {
            if (item.option == option && item.value)
                value = *item.value;
        }
        return value;
    }

    // Whether the same option comes again before the next input file, so that
    // item, one of this command's, would have been overridden.
    bool repeatedLater(const Item &item) const
    {
        const std::size_t index = std::size_t(&item - items.data());
        for (std::size_t later = index + 1; later < items.size(); ++later) {
            if (items[later].option == "-i")
                return false;
            if (items[later].option == items[index].option)
                return true;
        }
        return false;
    }

    bool isConversion() const { return output < items.size(); }

    std::vector<Item> items;
    // The index of the output file's item, or items.size() when there is none.
    std::size_t output = 0;

private:
    // The last argument, when it is a file name rather than an option or an
    // option's value, and the command has an input.
    std::size_t outputItem() const
    {
        if (items.empty() || !has("-i"))
            return items.size();
        const Item &last = items.back();
        const bool isOption = last.option.size() > 1 && last.option[0] == '-';
        return last.value || isOption ? items.size() : items.size() - 1;
    }
};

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

bool isWholeNumber(const std::string &text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// What each encoder that can stand in for "xvid" is told on top of the rate.
// A key frame at most every ten seconds (scene cuts get one anyway) instead
// of FFmpeg's twelve frames leaves the bits to the picture; trellis
// quantisation, AC prediction and four motion vectors a macroblock where
// they pay add a little more for 9 % of a conversion's time where the encoder
// sets the pace, a 640x480 source. libxvid's rate-distortion mode decisions
// and its widest motion search were measured too: each gained less than
// putting the picture on the block grid (see SourceFilters), and with four
// vectors the cheaper decision cost 17 % of that time, over a tenth; the
// full one three times the time. FFmpeg's mpeg4 needs its better mode
// decision to come near libxvid, and a rate cap, as it overshoots by a fifth
// otherwise. None of it leaves what handheld players decode, Simple Profile:
// no B-frames (in an AVI they also put the first picture a frame late), no
// MPEG quantisation, quarter-pixel motion or global motion compensation,
// though B-frames and MPEG quantisation would gain most.
// libxvid gets a fixed four threads rather than FFmpeg's one a core: its
// picture is the same byte for byte on any count, four made a 1080p
// conversion a sixth faster than two, and more gained nothing while the
// decoder keeps every core busy. mpeg4 cuts its picture into a slice a
// thread, so it keeps a fixed two, which keeps its picture the same on every
// machine. Figures in docs/measurements.md.
Arguments xvidQualityOptions(const std::string &encoder, const std::string &videoRate)
{
    struct EncoderOptions
    {
        const char *encoder;
        Arguments options;
    };
    static const std::vector<EncoderOptions> table = {
        {"libxvid", {"-g", "300", "-trellis", "1", "-flags", "+mv4+aic", "-threads:v", "4"}},
        {"mpeg4",
         {"-g", "300", "-mbd", "rd", "-trellis", "1", "-flags", "+mv4+aic", "-cmp", "2", "-subcmp",
          "2", "-threads:v", "2"}},
    };
    Arguments options = {"-g", "300", "-threads:v", "2"};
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

// Every -b and -ab number is kbit/s, and only the last of a kind for the same
// file counted: the earlier ones are left out.
std::optional<Arguments> inKilobits(const Command &command, const Item &item, const char *option)
{
    const std::string rate = kilobitsPerSecond(*item.value);
    if (rate.empty())
        return std::nullopt;
    if (command.repeatedLater(item))
        return Arguments{};
    return Arguments{option, rate};
}

// The picture starts at time zero in step with the sound. The MP3 encoder
// puts 1105 samples of its own delay before the first sound, and FFmpeg
// shifts every stream by that much so that no time stamp is negative; the
// AVI then gets an empty first picture slot and a picture one frame late.
// Instead the picture alone is delayed by the encoder's delay, and the
// constant frame rate fills slot zero with the first real picture. Only for
// Xvid with MP3 at a known sample rate: that rate, or empty.
std::string pictureDelayRate(const Command &command)
{
    const std::string sampleRate = command.valueOf("-ar");
    if (command.valueOf("-vcodec") != "xvid" || command.valueOf("-acodec") != "mp3"
        || !isWholeNumber(sampleRate) || command.has("-avoid_negative_ts"))
        return {};
    return sampleRate;
}

// Whether the source's facts fit the picture to the command's size
// (-s WxH): they are known, and there is no -vf of the command's own.
bool fitsSource(const Command &command, const TranslationSettings &settings)
{
    const std::string size = command.valueOf("-s");
    const auto times = size.find('x');
    return settings.source && !command.has("-vf") && times != std::string::npos
           && isWholeNumber(size.substr(0, times)) && isWholeNumber(size.substr(times + 1))
           && times <= 5 && size.size() - times <= 6;
}

// The threads FFmpeg's scaler gets for the source's picture. It runs in
// FFmpeg's main thread with the encoders, one slice at a time by default, and
// bringing a 1080p picture down to 320x240 costs more than encoding it. A
// fixed count: the scaler's slices come out the same whatever their number,
// and the same count on every machine leaves nothing to chance.
constexpr const char *ScalerThreads = "4";

// A scale step with the scaler's threads, unless it names them itself.
std::string withScalerThreads(const std::string &step)
{
    if (step.rfind("scale=", 0) != 0 || step.find("threads=") != std::string::npos)
        return step;
    return step + ":threads=" + ScalerThreads;
}

// The threads FFmpeg gives the filters that cut a picture into slices, of
// which the tone mapping is the one that counts here. By default one a core:
// at 320x180 waiting on fifteen of them for every picture, while the decoder
// keeps the cores busy, made a 1080p HDR conversion a tenth slower than four
// do. The tone mapping's picture is the same whatever the count.
constexpr const char *ToneMapThreads = "4";

// Whether the chain brings an HDR picture to SDR.
bool isToneMapped(const std::vector<std::string> &steps)
{
    return std::any_of(steps.begin(), steps.end(),
                       [](const std::string &step) { return step.rfind("tonemap=", 0) == 0; });
}

// What the source needs to fill the command's picture size right.
std::vector<std::string> sourceSteps(const Command &command, const TranslationSettings &settings)
{
    if (!fitsSource(command, settings))
        return {};
    const std::string size = command.valueOf("-s");
    const auto times = size.find('x');
    std::vector<std::string> steps =
        sourceFilters(*settings.source, std::stoi(size.substr(0, times)),
                      std::stoi(size.substr(times + 1)))
            .video;
    // The first scale step brings the source's picture down; any later one
    // only converts colours at the small size.
    const auto first = std::find_if(steps.begin(), steps.end(), [](const std::string &step) {
        return step.rfind("scale=", 0) == 0;
    });
    if (first != steps.end())
        *first = withScalerThreads(*first);
    return steps;
}

// Where a rewrite puts what it gives: before everything, just before the
// output file, or in place of one option and its value.
enum class Place { First, BeforeOutput, InPlace };

// One rewrite. A First or BeforeOutput rule is asked once; an InPlace rule
// is asked for each item of its option that has a value. A rule that gives
// nothing (std::nullopt) leaves its place as it was; an InPlace rule that
// gives an empty list leaves its item out.
struct Rewrite
{
    Place place;
    const char *option;  // InPlace only
    std::optional<Arguments> (*rewrite)(const Command &command, const Item &item,
                                        const TranslationSettings &settings);
};

// The classic rewrites, in the order their arguments appear.
const std::vector<Rewrite> &rewrites()
{
    static const std::vector<Rewrite> table = {
        // Without a terminal, FFmpeg would take whatever stdin holds as the
        // answer to its overwrite question; -n makes that answer a plain no.
        {Place::First, nullptr,
         [](const Command &command, const Item &,
            const TranslationSettings &settings) -> std::optional<Arguments> {
             if (!command.isConversion() || settings.canAskBeforeOverwrite || command.has("-y")
                 || command.has("-n"))
                 return std::nullopt;
             return Arguments{"-n"};
         }},
        // The Xvid encoder's quality options, a pair at a time; one the
        // command gives its output itself, in any form, stays its own.
        {Place::BeforeOutput, nullptr,
         [](const Command &command, const Item &,
            const TranslationSettings &settings) -> std::optional<Arguments> {
             if (command.valueOf("-vcodec") != "xvid")
                 return std::nullopt;
             const Arguments quality =
                 xvidQualityOptions(settings.xvidEncoder, kilobitsPerSecond(command.valueOf("-b")));
             Arguments kept;
             for (std::size_t option = 0; option + 1 < quality.size(); option += 2) {
                 if (!command.givesForOutput(quality[option]))
                     kept.insert(kept.end(), {quality[option], quality[option + 1]});
             }
             return kept;
         }},
        // Today's AVI muxer keeps -r 30 as a variable rate with empty index
        // entries for dropped frames; players then show fewer.
        {Place::BeforeOutput, nullptr,
         [](const Command &command, const Item &,
            const TranslationSettings &) -> std::optional<Arguments> {
             if (command.has("-fps_mode") || command.has("-vsync"))
                 return std::nullopt;
             return Arguments{"-fps_mode", "cfr"};
         }},
        // The source's own needs first, then the picture's delay, in one
        // chain; never over a filter of the user's.
        {Place::BeforeOutput, nullptr,
         [](const Command &command, const Item &,
            const TranslationSettings &settings) -> std::optional<Arguments> {
             if (command.has("-vf"))
                 return std::nullopt;
             std::vector<std::string> steps = sourceSteps(command, settings);
             const std::string sampleRate = pictureDelayRate(command);
             if (!sampleRate.empty())
                 steps.push_back("setpts=PTS+1105/" + sampleRate + "/TB");
             if (steps.empty())
                 return std::nullopt;
             std::string chain;
             for (const std::string &step : steps)
                 chain += (chain.empty() ? "" : ",") + step;
             Arguments given{"-vf", chain};
             if (isToneMapped(steps) && !command.has("-filter_threads"))
                 given.insert(given.begin(), {"-filter_threads", ToneMapThreads});
             if (!sampleRate.empty())
                 given.insert(given.end(), {"-avoid_negative_ts", "disabled"});
             return given;
         }},
        // A handheld plays two channels at most.
        {Place::BeforeOutput, nullptr,
         [](const Command &command, const Item &,
            const TranslationSettings &settings) -> std::optional<Arguments> {
             if (!settings.source || command.has("-ac") || command.has("-af") || command.has("-an"))
                 return std::nullopt;
             const int channels = mixdownChannels(*settings.source);
             if (channels == 0)
                 return std::nullopt;
             return Arguments{"-ac", std::to_string(channels)};
         }},
        {Place::InPlace, "-vcodec",
         [](const Command &, const Item &item,
            const TranslationSettings &settings) -> std::optional<Arguments> {
             if (*item.value != "xvid")
                 return std::nullopt;
             return Arguments{"-vcodec", settings.xvidEncoder, "-vtag", "XVID"};
         }},
        {Place::InPlace, "-acodec",
         [](const Command &, const Item &item,
            const TranslationSettings &) -> std::optional<Arguments> {
             if (*item.value != "mp3")
                 return std::nullopt;
             return Arguments{"-acodec", "libmp3lame"};
         }},
        {Place::InPlace, "-b",
         [](const Command &command, const Item &item, const TranslationSettings &) {
             return inKilobits(command, item, "-b:v");
         }},
        {Place::InPlace, "-ab",
         [](const Command &command, const Item &item, const TranslationSettings &) {
             return inKilobits(command, item, "-b:a");
         }},
    };
    return table;
}

// What the rules of place give for item, or nothing when none applies; an
// InPlace rule answers only for its own option with a value.
std::optional<Arguments> rewritten(Place place, const Command &command, const Item &item,
                                   const TranslationSettings &settings)
{
    std::optional<Arguments> result;
    for (const Rewrite &rule : rewrites()) {
        if (rule.place != place
            || (place == Place::InPlace && (item.option != rule.option || !item.value)))
            continue;
        if (const std::optional<Arguments> given = rule.rewrite(command, item, settings)) {
            if (!result)
                result.emplace();
            result->insert(result->end(), given->begin(), given->end());
        }
    }
    return result;
}

}  // namespace

TranslatedCommand translateClassicCommand(const std::vector<std::string> &arguments,
                                          const TranslationSettings &settings)
{
    const Command command(arguments);
    TranslatedCommand translated;
    Arguments &out = translated.arguments;
    const auto append = [&out](const std::optional<Arguments> &given) {
        if (given)
            out.insert(out.end(), given->begin(), given->end());
    };
    const Item noItem;

    append(rewritten(Place::First, command, noItem, settings));
    for (std::size_t index = 0; index < command.items.size(); ++index) {
        const Item &item = command.items[index];
        if (index == command.output)
            append(rewritten(Place::BeforeOutput, command, noItem, settings));
        if (const std::optional<Arguments> replaced =
                rewritten(Place::InPlace, command, item, settings)) {
            append(replaced);
            continue;
        }
        out.push_back(item.option);
        if (item.value)
            out.push_back(*item.value);
    }
    translated.xvidRequested =
        std::any_of(command.items.begin(), command.items.end(), [](const Item &item) {
            return item.option == "-vcodec" && item.value == "xvid";
        });
    if (command.valueOf("-vcodec") == "xvid" && fitsSource(command, settings))
        translated.colourTags = colourTagsFor(*settings.source);
    return translated;
}

std::vector<std::string> translateClassicOptions(const std::vector<std::string> &arguments,
                                                 const TranslationSettings &settings)
{
    return translateClassicCommand(arguments, settings).arguments;
}

std::string outputFileOf(const std::vector<std::string> &arguments)
{
    const Command command(arguments);
    if (!command.isConversion() || command.items[command.output].option == "-")
        return {};
    return command.items[command.output].option;
}

std::vector<std::string> inputFilesOf(const std::vector<std::string> &arguments)
{
    std::vector<std::string> inputs;
    for (const Item &item : Command(arguments).items) {
        if (item.option == "-i" && item.value)
            inputs.push_back(*item.value);
    }
    return inputs;
}

std::string firstInputOf(const std::vector<std::string> &arguments)
{
    const std::vector<std::string> inputs = inputFilesOf(arguments);
    return inputs.empty() ? std::string() : inputs.front();
}

bool hasOption(const std::vector<std::string> &arguments, const std::string &option)
{
    return Command(arguments).has(option);
}

std::vector<std::string> withoutOption(const std::vector<std::string> &arguments,
                                       const std::string &option)
{
    Arguments kept;
    for (const Item &item : Command(arguments).items) {
        if (item.option == option && !item.value)
            continue;
        kept.push_back(item.option);
        if (item.value)
            kept.push_back(*item.value);
    }
    return kept;
}

std::string lastValueOf(const std::vector<std::string> &arguments,
                        const std::vector<std::string> &options)
{
    const Command command(arguments);
    std::string value;
    for (std::size_t index = 0; index < command.output; ++index) {
        const Item &item = command.items[index];
        if (item.value && std::find(options.begin(), options.end(), item.option) != options.end())
            value = *item.value;
    }
    return value;
}

std::string outputFormatOf(const std::vector<std::string> &arguments)
{
    std::string format;
    for (const Item &item : Command(arguments).items) {
        if (item.option == "-i")
            format.clear();
        else if (item.option == "-f" && item.value)
            format = *item.value;
    }
    return format;
}

std::string formatForName(const std::string &name)
{
    static const std::vector<std::pair<const char *, const char *>> formats = {
        {".avi", "avi"},   {".mp4", "mp4"},   {".m4v", "mp4"},   {".mkv", "matroska"},
        {".mov", "mov"},   {".webm", "webm"}, {".mp3", "mp3"},   {".wav", "wav"},
        {".ogg", "ogg"},   {".flv", "flv"},   {".mpg", "mpeg"},  {".mpeg", "mpeg"},
        {".ts", "mpegts"}, {".m4a", "ipod"},  {".3gp", "3gp"},   {".gif", "gif"},
        {".asf", "asf"},   {".wmv", "asf"},   {".flac", "flac"}, {".nut", "nut"},
    };
    const std::string::size_type dot = name.find_last_of("./\\");
    if (dot == std::string::npos || name[dot] != '.')
        return {};
    std::string ending = name.substr(dot);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const auto &[known, format] : formats) {
        if (ending == known)
            return format;
    }
    return {};
}
