// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLASSICTRANSLATIONS_H
#define CLASSICTRANSLATIONS_H

// The front's translation of the classic options, as one table for every
// system: the Linux tests check translateClassicOptions() row by row, and the
// Windows tests run each row through the built front under Wine and check
// what the encoder receives. Plain C++, no Qt, so both can include it.

#include <sstream>
#include <string>
#include <vector>

#include "QualityPresets.h"

struct ClassicTranslation
{
    const char *name;
    std::vector<std::string> classic;   // what the front is given, without its own name
    const char *xvidEncoder;            // "libxvid", or "mpeg4" where libxvid does not work
    bool canAsk;                        // whether a console can answer FFmpeg's question
    std::vector<std::string> expected;  // what FFmpeg is given
};

namespace classic_translations {

inline std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word)
        result.push_back(word);
    return result;
}

// The converter's command around a preset's option text.
inline std::vector<std::string> conversion(const std::string &options)
{
    return words("-i /in/a.mpg " + options + " /w/output.avi");
}

}  // namespace classic_translations

inline const std::vector<ClassicTranslation> &classicTranslations()
{
    using namespace classic_translations;
    // libxvid with a key frame at most every ten seconds, trellis
    // quantisation, AC prediction, four vectors a macroblock, the widest
    // motion search, the cheaper mode decision and two threads; the picture
    // delayed by the MP3 encoder's 1105 samples.
    const std::string head = "-i /in/a.mpg -vcodec libxvid -vtag XVID -acodec libmp3lame";
    const std::string tail =
        "-g 300 -trellis 1 -flags +mv4+aic -threads:v 4 -fps_mode cfr "
        "-vf setpts=PTS+1105/48000/TB -avoid_negative_ts disabled /w/output.avi";

    static const std::vector<ClassicTranslation> rows = {
        // The five presets as the settings dialog offers them, read from the
        // preset table so that a changed preset fails its row; the later -b
        // and -ab are the ones that count.
        {"preset 1", conversion(qualityPreset(1).options), "libxvid", true,
         words(head + " -b:v 300k -r 30 -s 320x240 -b:a 192k -ar 48000 " + tail)},
        {"preset 2", conversion(qualityPreset(2).options), "libxvid", true,
         words(head + " -b:v 200k -r 30 -s 320x240 -b:a 160k -ar 48000 " + tail)},
        {"preset 3", conversion(qualityPreset(3).options), "libxvid", true,
         words(head + " -b:v 150k -r 30 -s 320x240 -b:a 128k -ar 48000 " + tail)},
        {"preset 4", conversion(qualityPreset(4).options), "libxvid", true,
         words(head + " -b:v 200k -r 30 -s 320x240 -b:a 128k -ar 48000 " + tail)},
        {"preset 5", conversion(qualityPreset(5).options), "libxvid", true,
         words(head + " -b:v 150k -r 30 -s 320x240 -b:a 160k -ar 48000 " + tail)},

        {"preset 3 with mpeg4", conversion(qualityPreset(3).options), "mpeg4", true,
         words(
             "-i /in/a.mpg -vcodec mpeg4 -vtag XVID -acodec libmp3lame -b:v 150k -r 30 -s 320x240 -b:a 128k "
             "-ar 48000 -g 300 -mbd rd -trellis 1 -flags +mv4+aic -cmp 2 -subcmp 2 -threads:v 2 -maxrate 150k -bufsize 300k "
             "-fps_mode cfr -vf setpts=PTS+1105/48000/TB -avoid_negative_ts disabled /w/output.avi")},
        {"preset 3 without terminal", conversion(qualityPreset(3).options), "libxvid", false,
         words("-n " + head + " -b:v 150k -r 30 -s 320x240 -b:a 128k -ar 48000 " + tail)},

        // The picture is delayed only where the MP3 encoder's delay is known
        // and no filter of the command's own would be replaced.
        {"xvid and mp3 at 44100", words("-i a -vcodec xvid -acodec mp3 -ar 44100 o"), "libxvid",
         true,
         words(
             "-i a -vcodec libxvid -vtag XVID -acodec libmp3lame -ar 44100 -g 300 -trellis 1 -flags +mv4+aic -threads:v 4 "
             "-fps_mode cfr -vf setpts=PTS+1105/44100/TB -avoid_negative_ts disabled o")},
        {"mp3 without -ar", words("-i a -vcodec xvid -acodec mp3 o"), "libxvid", true,
         words(
             "-i a -vcodec libxvid -vtag XVID -acodec libmp3lame -g 300 -trellis 1 -flags +mv4+aic -threads:v 4 -fps_mode cfr o")},
        {"mp3 at 48k", words("-i a -vcodec xvid -acodec mp3 -ar 48k o"), "libxvid", true,
         words(
             "-i a -vcodec libxvid -vtag XVID -acodec libmp3lame -ar 48k -g 300 -trellis 1 -flags +mv4+aic -threads:v 4 -fps_mode cfr o")},
        {"other audio codec", words("-i a -vcodec xvid -acodec aac -ar 48000 o"), "libxvid", true,
         words(
             "-i a -vcodec libxvid -vtag XVID -acodec aac -ar 48000 -g 300 -trellis 1 -flags +mv4+aic -threads:v 4 -fps_mode cfr o")},
        {"mp3 without xvid", words("-i a -acodec mp3 -ar 48000 o"), "libxvid", true,
         words("-i a -acodec libmp3lame -ar 48000 -fps_mode cfr o")},
        {"own video filter", words("-i a -vcodec xvid -acodec mp3 -ar 48000 -vf hflip o"),
         "libxvid", true,
         words(
             "-i a -vcodec libxvid -vtag XVID -acodec libmp3lame -ar 48000 -vf hflip -g 300 -trellis 1 -flags +mv4+aic -threads:v 4 "
             "-fps_mode cfr o")},
        {"own time stamp shift",
         words("-i a -vcodec xvid -acodec mp3 -ar 48000 -avoid_negative_ts auto o"), "libxvid",
         true,
         words(
             "-i a -vcodec libxvid -vtag XVID -acodec libmp3lame -ar 48000 -avoid_negative_ts auto "
             "-g 300 -trellis 1 -flags +mv4+aic -threads:v 4 -fps_mode cfr o")},
        {"mpeg4 at a decimal rate", words("-i a -vcodec xvid -b 64.5kb o"), "mpeg4", true,
         words(
             "-i a -vcodec mpeg4 -vtag XVID -b:v 64.5k -g 300 -mbd rd -trellis 1 -flags +mv4+aic -cmp 2 "
             "-subcmp 2 -threads:v 2 -maxrate 64.5k -bufsize 129k -fps_mode cfr o")},
        {"mpeg4 without a rate", words("-i a -vcodec xvid o"), "mpeg4", true,
         words(
             "-i a -vcodec mpeg4 -vtag XVID -g 300 -mbd rd -trellis 1 -flags +mv4+aic -cmp 2 -subcmp 2 -threads:v 2 "
             "-fps_mode cfr o")},
        {"own key frame interval", words("-i a -vcodec xvid -g 30 o"), "libxvid", true,
         words(
             "-i a -vcodec libxvid -vtag XVID -g 30 -trellis 1 -flags +mv4+aic -threads:v 4 -fps_mode cfr o")},
        {"another encoder for xvid", words("-i a -vcodec xvid o"), "xvid_vaapi", true,
         words("-i a -vcodec xvid_vaapi -vtag XVID -g 300 -threads:v 2 -fps_mode cfr o")},

        // Repeats: the later value wins, and only within one file's options.
        {"-b three times", words("-i a -b 1 -b 2 -b 3 o"), "libxvid", true,
         words("-i a -b:v 3k -fps_mode cfr o")},
        {"-ab twice around other options", words("-i a -ab 64 -r 30 -ab 96k o"), "libxvid", true,
         words("-i a -r 30 -b:a 96k -fps_mode cfr o")},
        {"-b before and after an input", words("-b 100 -i a -b 200 -b 300 o"), "libxvid", true,
         words("-b:v 100k -i a -b:v 300k -fps_mode cfr o")},

        // Every -b and -ab number is kbit/s, letters after it or not.
        {"-b bare number", words("-i a -b 150 o"), "libxvid", true,
         words("-i a -b:v 150k -fps_mode cfr o")},
        {"-ab with k", words("-i a -ab 128k o"), "libxvid", true,
         words("-i a -b:a 128k -fps_mode cfr o")},
        {"-b decimal", words("-i a -b 64.5kb o"), "libxvid", true,
         words("-i a -b:v 64.5k -fps_mode cfr o")},
        {"-b without a number", words("-i a -b max o"), "libxvid", true,
         words("-i a -b max -fps_mode cfr o")},

        // Passed on unchanged.
        {"other options", words("-i a -r 25 -s 640x480 -ar 44100 -ac 2 -threads 2 o"), "libxvid",
         true, words("-i a -r 25 -s 640x480 -ar 44100 -ac 2 -threads 2 -fps_mode cfr o")},
        {"other codecs", words("-i a -vcodec mpeg4 -acodec aac o"), "libxvid", true,
         words("-i a -vcodec mpeg4 -acodec aac -fps_mode cfr o")},
        {"unknown option", words("-i a -frobnicate 7 o"), "libxvid", true,
         words("-i a -frobnicate 7 -fps_mode cfr o")},
        {"frame rate mode given", words("-i a -fps_mode vfr o"), "libxvid", true,
         words("-i a -fps_mode vfr o")},
        {"old frame rate option given", words("-i a -vsync 0 o"), "libxvid", true,
         words("-i a -vsync 0 o")},
        {"overwrite asked for", words("-y -i a o"), "libxvid", false,
         words("-y -i a -fps_mode cfr o")},
        {"no conversion", words("-version"), "libxvid", false, words("-version")},
        {"nothing", {}, "libxvid", false, {}},
        {"output to stdout", words("-i a -f avi -"), "libxvid", true,
         words("-i a -f avi -fps_mode cfr -")},

        // File names stay as they are, even when they look like options.
        {"spaces",
         {"-i", "/my videos/a b.mpg", "-b", "150kb", "/w d/output.avi"},
         "libxvid",
         true,
         {"-i", "/my videos/a b.mpg", "-b:v", "150k", "-fps_mode", "cfr", "/w d/output.avi"}},
        {"input named -b", words("-i -b -b 150kb o"), "libxvid", true,
         words("-i -b -b:v 150k -fps_mode cfr o")},
        {"input named -vcodec", words("-i -vcodec -vcodec xvid o"), "libxvid", true,
         words(
             "-i -vcodec -vcodec libxvid -vtag XVID -g 300 -trellis 1 -flags +mv4+aic -threads:v 4 -fps_mode cfr o")},
        {"input named xvid", words("-i xvid -acodec mp3 o"), "libxvid", true,
         words("-i xvid -acodec libmp3lame -fps_mode cfr o")},
        {"input named -y, no terminal", words("-i -y o"), "libxvid", false,
         words("-n -i -y -fps_mode cfr o")},
        {"input named -fps_mode", words("-i -fps_mode o"), "libxvid", true,
         words("-i -fps_mode -fps_mode cfr o")},
    };
    return rows;
}

#endif
