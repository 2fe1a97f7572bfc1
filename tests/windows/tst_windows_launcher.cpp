// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher's Windows half, run for real: the converter's job goes
// through Convert() and ConsoleLauncher to a stand-in encoder started in a
// console of its own, and each row checks the exact line the stand-in got.
//
// Arguments: the stand-in encoder's file, the encoder front's file.

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ConsoleLauncher.h"
#include "ConversionJob.h"
#include "WindowsTest.h"

namespace {

std::string g_standIn;
std::string g_front;
std::string g_base;  // this test's folder

const std::string Preset3 =
    "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 150kb -r 30 -s 320x240 -ab 128 -ar 48000";

// "{F}" and "{I}" in expected stand for the row's folder and input, as the
// converter's strings hold them.
std::string filledIn(std::string text, const std::string &folder, const std::string &input)
{
    for (const auto &[mark, value] :
         {std::pair{std::string("{F}"), folder}, std::pair{std::string("{I}"), input}}) {
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

struct StartRow
{
    std::string name;
    std::string folder;  // under this test's folder, or a full path
    std::string input;   // likewise; empty: no video chosen
    std::string options;
    std::string expected;  // the whole line the encoder is started with
};

const std::vector<StartRow> &startRows()
{
    static const std::vector<StartRow> rows = {
        {"preset 3", "work", "clips\\clip.mp4", Preset3,
         "\"{F}\\ffmpeg.exe\" -i \"{I}\" " + Preset3 + " \"{F}\\output.avi\""},
        {"work folder at a drive root", "C:\\", "clips\\clip.mp4", Preset3,
         "\"C:\\\\ffmpeg.exe\" -i \"{I}\" " + Preset3 + " \"C:\\\\output.avi\""},
        {"spaces in both paths", "my work folder", "my clips\\a clip.mp4", Preset3,
         "\"{F}\\ffmpeg.exe\" -i \"{I}\" " + Preset3 + " \"{F}\\output.avi\""},
        {"no video chosen", "work 2", "", Preset3,
         "\"{F}\\ffmpeg.exe\" -i \"\" " + Preset3 + " \"{F}\\output.avi\""},
        {"no preset confirmed", "work 3", "clips\\clip.mp4", "",
         "\"{F}\\ffmpeg.exe\" -i \"{I}\"  \"{F}\\output.avi\""},
        // The converter's strings are in the ANSI code page (1252 under Wine
        // here): a name it can hold reaches the encoder intact.
        {"accented names", "vid\xc3\xa9os \xc3\xa0 voir", "clips\\s\xc3\xa9quence \xc3\xb1.mp4",
         Preset3, "\"{F}\\ffmpeg.exe\" -i \"{I}\" " + Preset3 + " \"{F}\\output.avi\""},
    };
    return rows;
}

std::string underBase(const std::string &path)
{
    if (path.size() >= 2 && path[1] == ':')
        return path;
    return joined(g_base, path);
}

// Convert Video as the converter presses it: started in its work folder,
// strings in the ANSI code page. Empty when the code page cannot hold the
// row's names (the row then fails with that).
std::optional<EncoderRecord> convertAsTheConverter(const std::string &folder,
                                                   const std::string &input,
                                                   const std::string &options,
                                                   const std::string &record, Row &result)
{
    const auto folderText = ansi(folder), inputText = ansi(input);
    result.expect(folderText && inputText, "the ANSI code page " + std::to_string(GetACP())
                                               + " cannot hold the row's names");
    if (!folderText || !inputText)
        return std::nullopt;
    SetCurrentDirectoryW(wide(folder).c_str());
    Job() = ConversionJob{*folderText, *inputText, options};
    ConsoleLauncher launcher;
    const LaunchResult launched = Convert(Job(), launcher);
    SetCurrentDirectoryW(wide(g_base).c_str());
    result.expect(launched.started(),
                  "not started: status " + std::to_string(launched.status) + " " + launched.detail);
    const EncoderRecord seen = waitForRecord(record);
    result.expect(seen.runs.size() == 1,
                  "started " + std::to_string(seen.runs.size()) + " encoders, not one");
    return seen;
}

void startsTheEncoder(const StartRow &row, Row &result)
{
    const std::string folder = underBase(row.folder);
    const std::string input = row.input.empty() ? std::string() : underBase(row.input);
    if (folder.size() > 3)
        freshFolder(folder);
    copyFile(g_standIn, joined(folder, "ffmpeg.exe"));
    const std::string record = joined(g_base, "record.txt");
    DeleteFileW(wide(record).c_str());
    SetEnvironmentVariableW(L"STANDIN_RECORD", wide(record).c_str());

    const std::optional<EncoderRecord> converted =
        convertAsTheConverter(folder, input, row.options, record, result);
    if (!converted)
        return;
    const EncoderRecord &seen = *converted;
    if (seen.runs.size() == 1) {
        const EncoderRun &run = seen.runs.front();
        result.same(run.line, filledIn(row.expected, *ansi(folder), *ansi(input)),
                    "the line the encoder got");
        result.same(run.folder, folder, "the encoder's current folder");
        result.same(run.arguments.size() > 2 ? run.arguments[1] : std::string("(none)"), input,
                    "the input as the encoder reads it");
    }
    if (folder.size() <= 3)
        DeleteFileW(wide(joined(folder, "ffmpeg.exe")).c_str());
}

// The whole way on Windows: the launcher starts the front, which sits in
// the work folder as ffmpeg.exe, in a console of its own, and the front
// starts FFmpeg (the stand-in, named by VEXOR_FFMPEG) with the same names.
struct ThroughFrontRow
{
    std::string name;
    std::string folder;
    std::string input;
    std::string partial;  // the start of the name FFmpeg writes to, a number and ".avi" after it
};

const std::vector<ThroughFrontRow> &throughFrontRows()
{
    static const std::vector<ThroughFrontRow> rows = {
        {"names with spaces", "front work", "my clips\\a clip.mp4", "front work\\output.part-"},
        {"work folder at a drive root", "C:\\", "clips\\clip.mp4", "C:\\output.part-"},
        {"accented names", "vid\xc3\xa9os 2", "clips\\s\xc3\xa9quence \xc3\xb1.mp4",
         "vid\xc3\xa9os 2\\output.part-"},
    };
    return rows;
}

void reachesFfmpegThroughTheFront(const ThroughFrontRow &row, Row &result)
{
    const std::string folder = underBase(row.folder);
    const std::string input = underBase(row.input);
    if (folder.size() > 3)
        freshFolder(folder);
    copyFile(g_front, joined(folder, "ffmpeg.exe"));
    const std::string encoder = joined(freshFolder(joined(g_base, "encoder")), "ffmpeg.exe");
    copyFile(g_standIn, encoder);
    const std::string record = joined(g_base, "record.txt");
    DeleteFileW(wide(record).c_str());
    SetEnvironmentVariableW(L"STANDIN_RECORD", wide(record).c_str());
    SetEnvironmentVariableW(L"VEXOR_FFMPEG", wide(encoder).c_str());

    const std::optional<EncoderRecord> converted =
        convertAsTheConverter(folder, input, Preset3, record, result);
    if (!converted)
        return;
    const EncoderRecord &seen = *converted;
    if (seen.runs.size() == 1) {
        const std::vector<std::string> &given = seen.runs.front().arguments;
        const auto at = std::find(given.begin(), given.end(), "-i");
        result.same(at != given.end() && at + 1 != given.end() ? *(at + 1) : "(none)", input,
                    "the input FFmpeg read");
        // FFmpeg writes a file of the front's own beside output.avi, named
        // after the front's process, which the launcher does not tell.
        const std::string output = given.empty() ? "(none)" : given.back();
        const std::string partialPrefix = underBase(row.partial);
        const std::string number = output.substr(std::min(output.size(), partialPrefix.size()));
        result.expect(output.compare(0, partialPrefix.size(), partialPrefix) == 0
                          && number.size() > 4 && number.compare(number.size() - 4, 4, ".avi") == 0
                          && number.find_first_not_of("0123456789") == number.size() - 4,
                      "the output FFmpeg read is " + output + ", not " + partialPrefix
                          + "<number>.avi");
        result.same(seen.runs.front().folder, folder, "FFmpeg's current folder");
    }
    // The front and the console it ran in let go of the folder before the next row.
    Sleep(500);
    if (folder.size() <= 3)
        DeleteFileW(wide(joined(folder, "ffmpeg.exe")).c_str());
}

struct MissingRow
{
    std::string name;
    std::string encoderKind;  // what lies at F\ffmpeg.exe: "nothing" or "folder"
    bool throughConvert;      // Convert() looks first; the launcher alone just tries
    LaunchResult::Status expected;
    std::string detail;
};

const std::vector<MissingRow> &missingRows()
{
    static const std::vector<MissingRow> rows = {
        {"no encoder: reported, nothing started", "nothing", true, LaunchResult::EncoderNotFound,
         ""},
        {"a folder named ffmpeg.exe: reported, nothing started", "folder", true,
         LaunchResult::EncoderNotAProgram, ""},
        {"no encoder, launcher alone: the system's refusal", "nothing", false,
         LaunchResult::StartFailed, "error 2"},
    };
    return rows;
}

void reportsTheMissingEncoder(const MissingRow &row, Row &result)
{
    const std::string folder = freshFolder(joined(g_base, "empty"));
    if (row.encoderKind == "folder")
        freshFolder(joined(folder, "ffmpeg.exe"));
    const std::string record = joined(g_base, "record.txt");
    DeleteFileW(wide(record).c_str());
    SetEnvironmentVariableW(L"STANDIN_RECORD", wide(record).c_str());
    // A stand-in elsewhere on PATH must not be taken instead.
    const std::string bin = freshFolder(joined(g_base, "bin"));
    copyFile(g_standIn, joined(bin, "ffmpeg.exe"));
    SetEnvironmentVariableW(L"PATH", wide(bin).c_str());

    SetCurrentDirectoryW(wide(folder).c_str());
    Job() = ConversionJob{folder, joined(g_base, "clip.mp4"), Preset3};
    ConsoleLauncher launcher;
    const LaunchResult launched =
        row.throughConvert ? Convert(Job(), launcher) : launcher.launch(encoderCommand(Job()));
    SetCurrentDirectoryW(wide(g_base).c_str());

    result.same(std::to_string(launched.status), std::to_string(row.expected), "the status");
    result.same(launched.encoderPath, joined(folder, "ffmpeg.exe"), "the path named");
    result.same(launched.detail, row.detail, "the detail");
    Sleep(300);
    result.expect(!fileExists(record), "an encoder was started");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::printf("usage: tst_windows_launcher STAND-IN FRONT\n");
        return 2;
    }
    g_standIn = fullPath(argv[1]);
    g_front = fullPath(argv[2]);
    g_base = freshFolder(fullPath("launcher"));
    freshFolder(joined(g_base, "clips"));
    freshFolder(joined(g_base, "my clips"));

    std::printf("ANSI code page %u\n", GetACP());
    walk("launcher starts", startRows(), startsTheEncoder);
    walk("launcher and front", throughFrontRows(), reachesFfmpegThroughTheFront);
    walk("launcher refuses", missingRows(), reportsTheMissingEncoder);
    return finish("tst_windows_launcher");
}
