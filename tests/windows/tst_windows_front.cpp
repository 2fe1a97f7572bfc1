// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder front's Windows build, run for real: each row starts the
// front (bin/ffmpeg.exe) as the converter or a user would, with a stand-in
// for FFmpeg, and checks the command line the stand-in received.
//
// Arguments: the front's file, the stand-in encoder's file. Rows that need
// a console (the shared table's "can ask" rows) need the test to run in one:
// wine-run --console gives it.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "StandInVideo.h"
#include "ClassicTranslations.h"
#include "WindowsTest.h"

namespace {

std::string g_front;
std::string g_standIn;
std::string g_base;     // this test's folder
std::string g_encoder;  // g_base\encoder\ffmpeg.exe, the stand-in under FFmpeg's name

const std::string Preset3 =
    "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 150kb -r 30 -s 320x240 -ab 128 -ar 48000";

// The user's own video, with bytes a text-mode copy would change.
const std::string UsersVideo("the user's own video\r\n\0\xff\x1a end", 29);
// What the stand-in writes.
const std::string StandInVideo = StandIn::video();
// What a new video put in place has, as any file the user makes: nothing
// read-only or hidden, the archive bit set as on every new file.
const std::vector<std::string> NewFileAttributes = {"ARCHIVE"};

std::string folderOf(const std::string &file)
{
    return file.substr(0, file.find_last_of('\\'));
}

// The argument as the converter's launcher writes names: in double quotes
// when it holds a space, and never anything the quotes would change.
std::string quotedName(const std::string &argument)
{
    if (argument.find('"') != std::string::npos || (!argument.empty() && argument.back() == '\\'))
        throw std::runtime_error("the test cannot write " + argument + " on a command line");
    if (argument.empty() || argument.find_first_of(" \t") != std::string::npos)
        return '"' + argument + '"';
    return argument;
}

std::string commandLine(const std::vector<std::string> &arguments)
{
    std::string line;
    for (const std::string &argument : arguments)
        line += (line.empty() ? "" : " ") + quotedName(argument);
    return line;
}

struct FrontRun
{
    unsigned long id = 0;  // the front's process
    unsigned long status = 0;
    std::string said;
    EncoderRecord record;
};

// A conversion's FFmpeg gets the console's options first: its progress to a
// named pipe of the front's own, its messages tagged with their level. They
// are checked here, once, and taken off, so that each row compares the
// command it is about.
void takeConsoleOptions(EncoderRun &run, unsigned long front)
{
    const std::vector<std::string> options = {"-nostats", "-loglevel", "level+info", "-progress",
                                              "\\\\.\\pipe\\vexor-progress-" + std::to_string(front)
                                                  + "-"};
    if (run.arguments.size() < options.size() || run.arguments[0] != options[0])
        return;
    for (std::size_t index = 0; index < options.size(); ++index) {
        if (run.arguments[index].rfind(options[index], 0) != 0)
            throw std::runtime_error(
                "the encoder's console options are not as the front gives them: "
                + run.arguments[index]);
    }
    std::string given;
    for (std::size_t index = 0; index < options.size(); ++index)
        given += " " + run.arguments[index];
    run.arguments.erase(run.arguments.begin(),
                        run.arguments.begin() + std::ptrdiff_t(options.size()));
    for (std::string *line : {&run.line, &run.wline}) {
        if (const std::size_t at = line->find(given); at != std::string::npos)
            line->erase(at, given.size());
    }
}

// Starts the front with arguments (the text after its name) and waits for it.
FrontRun runFront(const std::string &arguments, EnvironmentChanges environment, Input input,
                  const std::string &folder, const std::string &front = g_front)
{
    const std::string record = joined(g_base, "record.txt");
    DeleteFileW(wide(record).c_str());
    environment.emplace("STANDIN_RECORD", record);
    environment.emplace("VEXOR_FFMPEG", g_encoder);
    if (input == Input::Console && !haveConsole())
        throw std::runtime_error(
            "this row needs a console: run the test through wine-run --console");

    // Wine at times loses a new process while its loader sets it up, before a
    // line of it runs (ERROR_INTERNAL_ERROR, 1359), as WindowsTest's Process
    // knows. When that was the front's start of the encoder, nothing ran and
    // nothing was written: the front is run again, and says so.
    FrontRun run;
    for (int attempt = 1;; ++attempt) {
        Process process(front, arguments, environment, input, folder);
        const auto status = process.wait();
        if (!status)
            throw std::runtime_error("the front did not end within 30 s");
        run = FrontRun{process.id(), *status, process.said(), readRecord(record)};
        const bool lost =
            run.record.runs.empty()
            && run.said.find("CreateProcess failed with error 1359") != std::string::npos;
        if (!lost || attempt == 3)
            break;
        std::printf("(Wine lost the encoder as the front started it; running the front again)\n");
        std::fflush(stdout);
    }
    if (!run.record.runs.empty())
        run.record = waitForRecord(record);
    for (EncoderRun &encoder : run.record.runs)
        takeConsoleOptions(encoder, run.id);
    return run;
}

const EncoderRun *lastRun(const FrontRun &run, Row &result)
{
    result.expect(!run.record.runs.empty(),
                  "the encoder was not started; the front said:\n" + run.said);
    return run.record.runs.empty() ? nullptr : &run.record.runs.back();
}

bool plain(const std::vector<std::string> &arguments)
{
    return std::none_of(arguments.begin(), arguments.end(), [](const std::string &argument) {
        return argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
    });
}

std::string spaced(const std::vector<std::string> &arguments)
{
    std::string line;
    for (const std::string &argument : arguments)
        line += (line.empty() ? "" : " ") + argument;
    return line;
}

// The front's own file that FFmpeg writes in place of the output, as the
// front is to name it: beside the output, its name and the front's process
// number. "{id}" stands for that number.
std::string partialFor(const std::string &output, unsigned long front)
{
    static const std::vector<std::pair<std::string, std::string>> partials = {
        {"w/output.avi", "w\\output.part-{id}.avi"},
        {"w d/output.avi", "w d\\output.part-{id}.avi"},
        {"o", "o.part-{id}"},
    };
    for (const auto &[given, partial] : partials) {
        if (given == output)
            return partial.substr(0, partial.find("{id}")) + std::to_string(front)
                   + partial.substr(partial.find("{id}") + 4);
    }
    return output;
}

// What FFmpeg is given in place of the translated command: the front's own
// file where the user named the output, and -y first, as the front has
// asked already and made that file itself, in place of the -n or -y of the
// translation (in these tables always its first word).
std::vector<std::string> handedOver(std::vector<std::string> arguments, const std::string &output,
                                    const std::string &partial)
{
    if (partial == output || arguments.empty() || arguments.back() != output)
        return arguments;
    if (arguments.front() == "-n" || arguments.front() == "-y")
        arguments.erase(arguments.begin());
    arguments.insert(arguments.begin(), "-y");
    arguments.back() = partial;
    return arguments;
}

// The shared table's output folders, /w and /w d, are no folders here: the
// rows write into real ones of the same names in the row's own folder, as
// the front makes its file beside the output before FFmpeg starts.
std::vector<std::string> inRealFolders(std::vector<std::string> arguments)
{
    for (std::string &argument : arguments) {
        if (argument == "/w/output.avi" || argument == "/w d/output.avi")
            argument.erase(0, 1);
    }
    return arguments;
}

// --- The shared translation table, row for row as on Linux ---------------

// The rows the Windows front can show: when libxvid fails it falls back to
// mpeg4 only; other encoders for xvid are the Linux tests' alone.
std::vector<ClassicTranslation> windowsTranslations()
{
    std::vector<ClassicTranslation> rows;
    for (const ClassicTranslation &row : classicTranslations()) {
        const std::string encoder = row.xvidEncoder;
        if (encoder == "libxvid" || encoder == "mpeg4")
            rows.push_back(row);
        else
            std::printf("(not run here: \"%s\", with %s for xvid)\n", row.name, row.xvidEncoder);
    }
    return rows;
}

void translatesAsOnLinux(const ClassicTranslation &row, Row &result)
{
    const std::string folder = freshFolder(joined(g_base, "translation"));
    freshFolder(joined(folder, "w"));
    freshFolder(joined(folder, "w d"));
    EnvironmentChanges environment;
    // Where libxvid does not work, the stand-in refuses it as such an FFmpeg would.
    if (std::string(row.xvidEncoder) != "libxvid")
        environment["STANDIN_REFUSE"] = "libxvid";
    const FrontRun run = runFront(commandLine(inRealFolders(row.classic)), environment,
                                  row.canAsk ? Input::Console : Input::Nothing, folder);
    if (const EncoderRun *encoder = lastRun(run, result)) {
        const std::vector<std::string> translated = inRealFolders(row.expected);
        const std::string output = translated.empty() ? std::string() : translated.back();
        const std::vector<std::string> expected =
            handedOver(translated, output, partialFor(output, run.id));
        result.same(encoder->arguments, expected, "the arguments the encoder read");
        if (plain(expected))
            result.same(afterProgram(encoder->line), spaced(expected), "the line the encoder got");
        result.same(encoder->folder, folder, "the encoder's current folder");
    }
}

// --- The presets in the launcher's own form -------------------------------

struct LauncherFormRow
{
    std::string name;
    std::string translation;  // the shared table's row
    std::string input;        // under this test's folder, or a full path
    std::string output;
    std::string partial;  // what FFmpeg writes to, "{id}" the front's process number
};

const std::vector<LauncherFormRow> &launcherFormRows()
{
    static const std::vector<LauncherFormRow> rows = [] {
        std::vector<LauncherFormRow> list;
        for (const char *preset : {"preset 1", "preset 2", "preset 3", "preset 4", "preset 5",
                                   "preset 3 with mpeg4", "preset 3 without terminal"})
            list.push_back({std::string(preset) + ", names with spaces", preset,
                            "my clips\\clip one.mp4", "work folder\\output.avi",
                            "work folder\\output.part-{id}.avi"});
        list.push_back({"preset 3, work folder at a drive root", "preset 3", "clips\\clip.mp4",
                        "C:\\\\output.avi", "C:\\output.part-{id}.avi"});
        list.push_back(
            {"preset 3, names outside the ANSI code page", "preset 3",
             "\xd0\xba\xd0\xbb\xd0\xb8\xd0\xbf \xe6\x97\xa5\xe6\x9c\xac\\\xc3\xb1 \xd0\xba\xd0\xbb\xd0\xb8\xd0\xbf.mp4",
             "\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbe\xd1\x82\xd0\xb0 \xe6\x97\xa5\xe6\x9c\xac\\output.avi",
             "\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbe\xd1\x82\xd0\xb0 \xe6\x97\xa5\xe6\x9c\xac\\output.part-{id}.avi"});
        return list;
    }();
    return rows;
}

std::vector<std::string> renamed(std::vector<std::string> arguments, const std::string &input,
                                 const std::string &output)
{
    for (std::string &argument : arguments) {
        if (argument == "/in/a.mpg")
            argument = input;
        else if (argument == "/w/output.avi")
            argument = output;
    }
    return arguments;
}

// The converter starts the front with "-i "I" OPTIONS "O"": the table's
// preset rows with real Windows names in place of its Linux ones.
void translatesTheLaunchersLine(const LauncherFormRow &row, Row &result)
{
    const auto &table = classicTranslations();
    const auto translation =
        std::find_if(table.begin(), table.end(), [&](const ClassicTranslation &entry) {
            return row.translation == entry.name;
        });
    result.expect(translation != table.end(),
                  "no row \"" + row.translation + "\" in the shared table");
    if (translation == table.end())
        return;

    const std::string input = row.input.find(':') == 1 ? row.input : joined(g_base, row.input);
    const std::string output = row.output.find(':') == 1 ? row.output : joined(g_base, row.output);
    freshFolder(folderOf(input));
    if (row.output.find(':') != 1)  // never a whole drive
        freshFolder(folderOf(output));
    EnvironmentChanges environment;
    if (std::string(translation->xvidEncoder) != "libxvid")
        environment["STANDIN_REFUSE"] = "libxvid";
    const FrontRun run =
        runFront(commandLine(renamed(translation->classic, input, output)), environment,
                 translation->canAsk ? Input::Console : Input::Nothing, g_base);
    if (const EncoderRun *encoder = lastRun(run, result)) {
        std::string partial =
            row.partial.find(':') == 1 ? row.partial : joined(g_base, row.partial);
        partial.replace(partial.find("{id}"), 4, std::to_string(run.id));
        const std::vector<std::string> expected =
            handedOver(renamed(translation->expected, input, output), output, partial);
        result.same(encoder->arguments, expected, "the arguments the encoder read");
        std::string line;
        for (const std::string &argument : expected)
            line += (line.empty() ? "" : " ") + quotedName(argument);
        result.same(utf8(wide(afterProgram(encoder->wline))), line, "the line the encoder got");
    }
}

// --- Windows quoting, beyond file names ------------------------------------

struct QuotingRow
{
    std::string name;
    std::string given;                   // the front's command line after its name
    std::string expected;                // the encoder's, after its name
    std::vector<std::string> arguments;  // as the encoder reads them
};

// None of these is a conversion (no -i), so the front passes them on as they are.
const std::vector<QuotingRow> &quotingRows()
{
    static const std::vector<QuotingRow> rows = {
        {"a name with spaces",
         R"(-hide_banner "C:\my clips\clip one.mp4")",
         R"(-hide_banner "C:\my clips\clip one.mp4")",
         {"-hide_banner", R"(C:\my clips\clip one.mp4)"}},
        {"a trailing backslash, with spaces",
         R"(-hide_banner "C:\my clips\\")",
         R"(-hide_banner "C:\my clips\\")",
         {"-hide_banner", R"(C:\my clips\)"}},
        {"a trailing backslash, without spaces",
         R"(-hide_banner C:\clips\)",
         R"(-hide_banner C:\clips\)",
         {"-hide_banner", R"(C:\clips\)"}},
        {"a drive root",
         R"(-hide_banner C:\ "D:\\")",
         R"(-hide_banner C:\ D:\)",
         {"-hide_banner", R"(C:\)", R"(D:\)"}},
        {"quotes in an option value",
         R"(-metadata "title=say \"hi\"")",
         R"(-metadata "title=say \"hi\"")",
         {"-metadata", R"(title=say "hi")"}},
        {"quotes without spaces",
         R"(-metadata title=\"x\")",
         R"(-metadata "title=\"x\"")",
         {"-metadata", R"(title="x")"}},
        {"backslashes before a quote",
         R"(-metadata "comment=a\\\"b")",
         R"(-metadata "comment=a\\\"b")",
         {"-metadata", R"(comment=a\"b)"}},
        {"an empty argument", R"(-version "")", R"(-version "")", {"-version", ""}},
        {"a tab", "-metadata \"a\tb\"", "-metadata \"a\tb\"", {"-metadata", "a\tb"}},
    };
    return rows;
}

void quotesAsWindowsReads(const QuotingRow &row, Row &result)
{
    const FrontRun run = runFront(row.given, {}, Input::Nothing, g_base);
    if (const EncoderRun *encoder = lastRun(run, result)) {
        result.same(afterProgram(encoder->line), row.expected, "the line the encoder got");
        result.same(encoder->arguments, row.arguments, "the arguments the encoder read");
    }
}

// --- Finding FFmpeg --------------------------------------------------------

struct SearchRow
{
    std::string name;
    std::string ffmpegVariable;  // VEXOR_FFMPEG; "{front}", "{encoder}", "{copy}", "{missing}"
                                 // stand for files
    std::string path;            // PATH: "{front}" stands for the front's folder, and so on
    std::string started;         // the program the front starts; empty: none
    unsigned long status;
    std::string said;  // a line the front's output holds, "{front}" and so on filled in
};

const std::vector<SearchRow> &searchRows()
{
    static const std::vector<SearchRow> rows = {
        {"VEXOR_FFMPEG names FFmpeg", "{encoder}", "", "{encoder}", 0,
         "Done: FFmpeg finished without errors."},
        {"VEXOR_FFMPEG wins over PATH", "{encoder}", "{other}", "{encoder}", 0, ""},
        {"on PATH", "", "{encoder folder}", "{encoder}", 0, ""},
        {"on PATH after the front's own folder", "", "{front folder};{encoder folder}", "{encoder}",
         0, ""},
        {"the front's folder with a trailing backslash", "", "{front folder}\\;{encoder folder}",
         "{encoder}", 0, ""},
        {"the front's folder in quotes", "", "\"{front folder}\";{encoder folder}", "{encoder}", 0,
         ""},
        {"the front's folder in capitals", "", "{FRONT FOLDER};{encoder folder}", "{encoder}", 0,
         ""},
        {"the front's folder with forward slashes", "", "{front/folder};{encoder folder}",
         "{encoder}", 0, ""},
        {"empty PATH entries", "", ";;{front folder};;{encoder folder};", "{encoder}", 0, ""},
        {"a copy of the front on PATH first", "", "{copy folder};{encoder folder}", "", 126,
         "The encoder front was started in place of FFmpeg by itself: VEXOR_FFMPEG or PATH leads to a copy of "
         "the front, not to FFmpeg. Stopping here."},
        {"FFmpeg is not installed", "", "{front folder}", "", 127,
         "FFmpeg is not installed: no ffmpeg program other than this encoder front was found on PATH.\n"
         "Install it from https://ffmpeg.org/download.html and add its bin folder to PATH,\n"
         "or name the program in the environment variable VEXOR_FFMPEG."},
        {"VEXOR_FFMPEG names the front itself", "{front}", "{encoder folder}", "", 127,
         "VEXOR_FFMPEG names this encoder front itself ({front}); it has to name the real FFmpeg."},
        {"VEXOR_FFMPEG names nothing", "{missing}", "{encoder folder}", "", 127,
         "VEXOR_FFMPEG names {missing}, which is not a program that can be run."},
    };
    return rows;
}

std::string replacedAll(std::string text, const std::string &mark, const std::string &value)
{
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

void findsFfmpeg(const SearchRow &row, Row &result)
{
    const std::string copy = joined(freshFolder(joined(g_base, "copy of the front")), "ffmpeg.exe");
    copyFile(g_front, copy);
    const std::string other = freshFolder(joined(g_base, "other"));
    copyFile(g_standIn, joined(other, "ffmpeg.exe"));
    std::string frontFolder = folderOf(g_front);
    std::wstring capitals = wide(frontFolder);
    std::transform(capitals.begin(), capitals.end(), capitals.begin(),
                   [](wchar_t c) { return wchar_t(std::towupper(c)); });
    std::string slashes = frontFolder;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');

    auto filled = [&](std::string text) {
        text = replacedAll(text, "{front folder}", frontFolder);
        text = replacedAll(text, "{FRONT FOLDER}", utf8(capitals));
        text = replacedAll(text, "{front/folder}", slashes);
        text = replacedAll(text, "{encoder folder}", folderOf(g_encoder));
        text = replacedAll(text, "{copy folder}", folderOf(copy));
        text = replacedAll(text, "{other}", other);
        text = replacedAll(text, "{front}", g_front);
        text = replacedAll(text, "{encoder}", g_encoder);
        return replacedAll(text, "{missing}", joined(g_base, "no such\\ffmpeg.exe"));
    };

    EnvironmentChanges environment{{"PATH", filled(row.path)}};
    environment["VEXOR_FFMPEG"] = filled(row.ffmpegVariable);
    const FrontRun run = runFront("-version", environment, Input::Nothing, g_base);
    result.same(std::to_string(run.status), std::to_string(row.status), "the front's exit status");
    if (!row.said.empty())
        result.expect(run.said.find(filled(row.said)) != std::string::npos,
                      "the front did not say \"" + filled(row.said) + "\"; it said:\n" + run.said);
    if (row.started.empty()) {
        result.expect(run.record.runs.empty(), "an encoder was started");
    } else if (const EncoderRun *encoder = lastRun(run, result)) {
        result.same(encoder->line, quotedName(filled(row.started)) + " -version",
                    "the line the encoder got");
    }
}

// --- Two conversions into one folder --------------------------------------

// What ends the first conversion's hold on the folder while the second waits.
enum class Then {
    Release,    // the test lets the first one's FFmpeg end
    CtrlC,      // Ctrl+C in the console: the second front has it, the first not
    KillFirst,  // the first front is ended from outside, as Task Manager would
};

struct LockRow
{
    std::string name;
    std::string firstOutput;  // under this test's folder
    std::string secondOutput;
    bool secondWaits;
    Then then;
};

const std::vector<LockRow> &lockRows()
{
    static const std::vector<LockRow> rows = {
        {"one folder: the second waits", "lock\\output.avi", "lock\\output.avi", true,
         Then::Release},
        {"two folders: neither waits", "lock\\output.avi", "lock 2\\output.avi", false,
         Then::Release},
        {"one folder in other letter case: the second waits", "lock\\output.avi",
         "LOCK\\output.avi", true, Then::Release},
        {"one folder, once relative: the second waits", "lock\\output.avi", "{relative}", true,
         Then::Release},
        {"Ctrl+C while the second waits: it stops at once, the first goes on", "lock\\output.avi",
         "lock\\output.avi", true, Then::CtrlC},
        {"the first front ended from outside while the second waits: the second goes on",
         "lock\\output.avi", "lock\\output.avi", true, Then::KillFirst},
    };
    return rows;
}

std::string statusText(const std::optional<unsigned long> &status)
{
    return status ? std::to_string(*status) : "still running";
}

// Looks at done every 20 ms until it holds, at most timeoutMs; whether it does.
bool until(const std::function<bool()> &done, unsigned long timeoutMs = 20000)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done() && GetTickCount64() < deadline)
        Sleep(20);
    return done();
}

const std::string Waiting = "waiting for it to finish...";

// Two fronts of a lock row, the first one's FFmpeg running, the second
// front waiting or its FFmpeg running too. Each stand-in runs until the
// release is there, so the first conversion lasts as long as the second
// needs to show whether it waits.
struct LockedPair
{
    std::string record;
    std::string release;
    Process &first;
    Process &second;
};

// Ctrl+C while the second front waits: it stops there, without starting
// FFmpeg, and the first conversion, in a process group of its own, goes on.
void stopsWhileWaiting(const LockRow &row, const LockedPair &pair, Row &result)
{
    result.expect(pair.second.said().find(Waiting) != std::string::npos,
                  "the second front did not wait");
    result.expect(sendCtrlC(), "cannot send Ctrl+C: error " + std::to_string(GetLastError()));
    // Its wait looks for a stop every tenth of a second; 10 s is more than enough.
    const auto stopped = pair.second.wait(10000);
    const std::string said = pair.second.said();
    result.same(statusText(stopped), "130", "the second front's exit status; it said:\n" + said);
    const std::string told = "Not converted: stopped by signal 2 before the conversion began.";
    result.expect(said.find(told) != std::string::npos,
                  "the second front did not say \"" + told + "\"");
    const EncoderRecord seen = readRecord(pair.record);
    result.same(seen.events, {"begin " + (seen.runs.empty() ? "?" : seen.runs[0].id)},
                "the encoders' beginnings and ends before the first is let go");
    writeFile(pair.release, "");
    const auto status = pair.first.wait();
    result.same(statusText(status), "0",
                "the first front's exit status; it said:\n" + pair.first.said());
    result.same(readFile(joined(g_base, row.firstOutput)), StandInVideo, "output.avi afterwards");
    result.same(folderListing(joined(g_base, "lock")), {"output.avi"}, "the folder afterwards");
}

// The first front is ended from outside while the second waits: its folder
// mutex is abandoned, and the second goes on at once, never after a time-out.
void goesOnAfterAKill(const LockRow &row, const LockedPair &pair, Row &result)
{
    result.expect(pair.second.said().find(Waiting) != std::string::npos,
                  "the second front did not wait");
    const EncoderRecord held = readRecord(pair.record);
    pair.first.terminate();
    result.expect(!held.runs.empty() && processEnds(std::stoul(held.runs[0].id), 5000),
                  "the first encoder still runs 5 s after its front was ended");
    const bool goesOn = until([&] { return readRecord(pair.record).runs.size() > 1; }, 10000);
    result.expect(goesOn, "the second encoder did not start within 10 s of the first front's end; "
                          "the second front said:\n"
                              + pair.second.said());
    if (!goesOn)
        return;  // the second front ends with the row
    writeFile(pair.release, "");
    const auto status = pair.second.wait();
    result.same(statusText(status), "0",
                "the second front's exit status; it said:\n" + pair.second.said());
    // The second encoder's "end" is written before its front ends; the first
    // one's never is.
    const EncoderRecord seen = readRecord(pair.record);
    if (seen.runs.size() == 2)
        result.same(
            seen.events,
            {"begin " + seen.runs[0].id, "begin " + seen.runs[1].id, "end " + seen.runs[1].id},
            "the encoders' beginnings and ends");
    else
        result.expect(false, "started " + std::to_string(seen.runs.size()) + " encoders, not two");
    result.same(readFile(joined(g_base, row.secondOutput)), StandInVideo, "output.avi afterwards");
    // The second front removes the file the killed one left, as its own.
    result.same(folderListing(joined(g_base, "lock")), {"output.avi"}, "the folder afterwards");
}

// The test lets the first conversion end: the second's FFmpeg starts only
// after the first one's ended, if the second front waited.
void takesItsTurn(const LockRow &row, const LockedPair &pair, Row &result)
{
    writeFile(pair.release, "");
    result.expect(pair.first.wait().has_value() && pair.second.wait().has_value(),
                  "a front did not end within 30 s");
    const EncoderRecord seen = waitForRecord(pair.record);
    result.expect(seen.runs.size() == 2, "started " + std::to_string(seen.runs.size())
                                             + " encoders, not two; the first front said:\n"
                                             + pair.first.said() + "\nthe second front said:\n"
                                             + pair.second.said());
    if (seen.runs.size() != 2)
        return;
    const std::string a = seen.runs[0].id, b = seen.runs[1].id;
    if (row.secondWaits)
        result.same(seen.events, {"begin " + a, "end " + a, "begin " + b, "end " + b},
                    "the encoders' beginnings and ends");
    else
        result.same({seen.events.begin(), seen.events.begin() + 2}, {"begin " + a, "begin " + b},
                    "the encoders' beginnings");
    result.expect(pair.first.said().find(Waiting) == std::string::npos, "the first front waited");
    result.expect((pair.second.said().find(Waiting) != std::string::npos) == row.secondWaits,
                  row.secondWaits ? "the second front did not say it waits"
                                  : "the second front waited");
}

void takesTurns(const LockRow &row, Row &result)
{
    if (row.then == Then::CtrlC && !haveConsole())
        throw std::runtime_error(
            "this row needs a console: run the test through wine-run --console");
    const std::string record = joined(g_base, "record.txt");
    const std::string release = joined(g_base, "release");
    DeleteFileW(wide(record).c_str());
    DeleteFileW(wide(release).c_str());
    freshFolder(joined(g_base, "lock"));
    freshFolder(joined(g_base, "lock 2"));
    const EnvironmentChanges environment{{"STANDIN_RECORD", record},
                                         {"VEXOR_FFMPEG", g_encoder},
                                         {"STANDIN_WAIT_FOR", release},
                                         {"STANDIN_WRITE", "1"}};
    const std::string input = joined(g_base, "clip.mp4");

    // Both may replace output.avi: the second finds the first one's there.
    // The first is in a process group of its own, so that a Ctrl+C is the
    // second's alone.
    Process first(g_front,
                  "-y -i " + quotedName(input) + " " + quotedName(joined(g_base, row.firstOutput)),
                  environment, Input::Nothing, g_base, Group::Own);
    until([&] { return !readRecord(record).runs.empty(); });
    const bool relative = row.secondOutput == "{relative}";
    Process second(g_front,
                   "-y -i " + quotedName(input) + " "
                       + (relative ? "output.avi" : quotedName(joined(g_base, row.secondOutput))),
                   environment, Input::Nothing, relative ? joined(g_base, "lock") : g_base);
    until([&] {
        return second.said().find(Waiting) != std::string::npos
               || readRecord(record).runs.size() > 1;
    });

    const LockedPair pair{record, release, first, second};
    switch (row.then) {
    case Then::Release:
        takesItsTurn(row, pair, result);
        break;
    case Then::CtrlC:
        stopsWhileWaiting(row, pair, result);
        break;
    case Then::KillFirst:
        goesOnAfterAKill(row, pair, result);
        break;
    }
}

// --- Where the front and FFmpeg live --------------------------------------

struct PlaceRow
{
    std::string name;
    std::string frontFolder;  // empty: the front where it was built
    std::string
        encoderFolder;  // named by VEXOR_FFMPEG; empty: found on PATH after the front's folder
};

const std::vector<PlaceRow> &placeRows()
{
    static const std::vector<PlaceRow> rows = {
        {"FFmpeg in a folder outside the ANSI code page", "",
         "\xd0\xba\xd0\xbe\xd0\xb4\xd0\xb5\xd1\x80 \xe6\x97\xa5\xe6\x9c\xac"},
        {"the front in a folder outside the ANSI code page, FFmpeg after it on PATH",
         "\xd1\x84\xd1\x80\xd0\xbe\xd0\xbd\xd1\x82 \xe6\x97\xa5\xe6\x9c\xac", ""},
        {"the front in a folder with spaces, FFmpeg after it on PATH", "the front", ""},
    };
    return rows;
}

void runsFromAnywhere(const PlaceRow &row, Row &result)
{
    std::string front = g_front;
    if (!row.frontFolder.empty()) {
        front = joined(freshFolder(joined(g_base, row.frontFolder)), "ffmpeg.exe");
        copyFile(g_front, front);
    }
    std::string encoder = g_encoder;
    EnvironmentChanges environment;
    if (!row.encoderFolder.empty()) {
        encoder = joined(freshFolder(joined(g_base, row.encoderFolder)), "ffmpeg.exe");
        copyFile(g_standIn, encoder);
        environment["VEXOR_FFMPEG"] = encoder;
    } else {
        environment["VEXOR_FFMPEG"] = std::nullopt;
        environment["PATH"] = folderOf(front) + ";" + folderOf(g_encoder);
    }
    environment["STANDIN_WRITE"] = "1";
    static int serial = 0;
    const std::string work = freshFolder(joined(g_base, "place " + std::to_string(++serial)));
    const std::string output = joined(work, "output.avi");
    const std::string record = joined(g_base, "record.txt");
    DeleteFileW(wide(record).c_str());
    environment["STANDIN_RECORD"] = record;
    Process process(front, "-i clip.mp4 " + quotedName(output), environment, Input::Nothing, work);
    const auto status = process.wait();
    result.same(status ? std::to_string(*status) : "none", "0",
                "the front's exit status; it said:\n" + process.said());
    const EncoderRecord seen = waitForRecord(record);
    result.expect(seen.runs.size() == 1,
                  "started " + std::to_string(seen.runs.size()) + " encoders, not one");
    if (!seen.runs.empty()) {
        const std::string &line = seen.runs.back().wline;
        result.same(line.substr(0, line.size() - afterProgram(line).size()),
                    quotedName(encoder) + " ", "the encoder started");
    }
    result.expect(fileExists(output), "no " + output);
}

// --- How a run ends, and what output.avi holds afterwards -----------------

enum class After { Old, New, None };

struct EndingRow
{
    std::string name;
    bool existedBefore;  // the user's own output.avi is there before the run
    std::string flags;   // before -i
    bool encoderWrites;  // the stand-in writes its file
    int encoderExit;
    bool started;  // the encoder is started
    After after;   // what output.avi holds afterwards
    unsigned long status;
    std::string said;  // in the front's last words
};

const std::vector<EndingRow> &endingRows()
{
    const std::string kept = "output.avi was there before this run and is left in place.";
    static const std::vector<EndingRow> rows = {
        {"no output.avi, FFmpeg fails after writing: its file removed", false, "", true, 1, true,
         After::None, 1, "Failed: FFmpeg exited with status 1. The unfinished "},
        {"output.avi, -y, FFmpeg fails after writing: the user's file kept", true, "-y", true, 1,
         true, After::Old, 1, "Failed: FFmpeg exited with status 1. "},
        {"output.avi, -y, FFmpeg fails at once: the user's file kept", true, "-y", false, 1, true,
         After::Old, 1, kept},
        {"output.avi, nobody to ask: not started", true, "", true, 0, false, After::Old, 1,
         "Not converted: "},
        {"output.avi, -n: not started", true, "-n", true, 0, false, After::Old, 1,
         "Not converted: "},
        {"no output.avi, a good end: written", false, "", true, 0, true, After::New, 0, "Written "},
        {"output.avi, -y, a good end: replaced", true, "-y", true, 0, true, After::New, 0,
         "Written "},
        {"no output.avi, FFmpeg ends well but writes nothing", false, "", false, 0, true,
         After::None, 1, "Failed: FFmpeg ended without writing the new video."},
    };
    return rows;
}

// Checks what the work folder holds after a run: output.avi as expected,
// and nothing of the run's own left beside the user's files.
void checkFolder(const std::string &work, After after, Row &result)
{
    const std::string output = joined(work, "output.avi");
    if (after == After::Old)
        result.same(readFile(output), UsersVideo, "output.avi afterwards (the user's own bytes)");
    else if (after == After::New) {
        result.same(readFile(output), StandInVideo, "output.avi afterwards (the stand-in's video)");
        result.same(attributesOf(output), NewFileAttributes, "the new output.avi's attributes");
    }
    result.same(folderListing(work),
                after == After::None ? std::vector<std::string>{"clip.mp4"}
                                     : std::vector<std::string>{"clip.mp4", "output.avi"},
                "the work folder afterwards");
}

std::string workFolder(const std::string &name, bool withOutput)
{
    const std::string work = freshFolder(joined(g_base, name));
    writeFile(joined(work, "clip.mp4"), "video");
    if (withOutput)
        writeFile(joined(work, "output.avi"), UsersVideo);
    return work;
}

void endsAsPromised(const EndingRow &row, Row &result)
{
    const std::string work = workFolder("output", row.existedBefore);
    EnvironmentChanges environment{{"STANDIN_EXIT", std::to_string(row.encoderExit)}};
    if (row.encoderWrites)
        environment["STANDIN_WRITE"] = "1";
    const FrontRun run = runFront((row.flags.empty() ? "" : row.flags + " ") + "-i clip.mp4 "
                                      + quotedName(joined(work, "output.avi")),
                                  environment, Input::Nothing, work);
    result.same(std::to_string(run.status), std::to_string(row.status), "the front's exit status");
    result.same(run.record.runs.empty() ? "not started" : "started",
                row.started ? "started" : "not started", "the encoder");
    result.expect(run.said.find(row.said) != std::string::npos,
                  "the front did not say \"" + row.said + "\"; it said:\n" + run.said);
    checkFolder(work, row.after, result);
}

// --- The question before output.avi is replaced ----------------------------

struct AnswerRow
{
    std::string name;
    std::string typed;  // what the user types at the question, Enter after it
    After after;
    unsigned long status;
};

const std::vector<AnswerRow> &answerRows()
{
    static const std::vector<AnswerRow> rows = {
        {"y: replaced", "y", After::New, 0},
        {"Y: replaced", "Y", After::New, 0},
        {"n: kept", "n", After::Old, 1},
        {"Enter alone: kept", "", After::Old, 1},
    };
    return rows;
}

// Puts keys into this console's input, where the front started next reads them.
void typeIntoConsole(const std::string &text)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(input);
    std::vector<INPUT_RECORD> keys;
    for (const char character : text + '\r') {
        for (const BOOL down : {TRUE, FALSE}) {
            INPUT_RECORD key{};
            key.EventType = KEY_EVENT;
            key.Event.KeyEvent.bKeyDown = down;
            key.Event.KeyEvent.wRepeatCount = 1;
            key.Event.KeyEvent.wVirtualKeyCode =
                character == '\r' ? VK_RETURN : VkKeyScanA(character) & 0xff;
            key.Event.KeyEvent.uChar.UnicodeChar = wchar_t(character);
            keys.push_back(key);
        }
    }
    DWORD written = 0;
    if (!WriteConsoleInputW(input, keys.data(), DWORD(keys.size()), &written)
        || written != keys.size())
        throw std::runtime_error("cannot type into the console: error "
                                 + std::to_string(GetLastError()));
}

void asksBeforeReplacing(const AnswerRow &row, Row &result)
{
    if (!haveConsole())
        throw std::runtime_error(
            "this row needs a console: run the test through wine-run --console");
    const std::string work = workFolder("answer", true);
    const std::string output = joined(work, "output.avi");
    typeIntoConsole(row.typed);
    const FrontRun run = runFront("-i clip.mp4 " + quotedName(output), {{"STANDIN_WRITE", "1"}},
                                  Input::Console, work);
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
    const std::string question = "File '" + output + "' already exists. Overwrite? [y/N] ";
    result.expect(run.said.find(question) != std::string::npos,
                  "the front did not ask \"" + question + "\"; it said:\n" + run.said);
    result.same(std::to_string(run.status), std::to_string(row.status), "the front's exit status");
    result.same(run.record.runs.empty() ? "not started" : "started",
                row.after == After::New ? "started" : "not started", "the encoder");
    checkFolder(work, row.after, result);
}

// --- Runs the test holds ----------------------------------------------------

// A run the test holds while it looks on: the stand-in notes itself in the
// record and waits for the release, which is not there until the test
// writes it.
struct HeldRun
{
    std::string record = joined(g_base, "record.txt");
    std::string release = joined(g_base, "never there");

    HeldRun()
    {
        DeleteFileW(wide(record).c_str());
        DeleteFileW(wide(release).c_str());
    }

    EnvironmentChanges environment(EnvironmentChanges more) const
    {
        more["STANDIN_RECORD"] = record;
        more["VEXOR_FFMPEG"] = g_encoder;
        more["STANDIN_WAIT_FOR"] = release;
        return more;
    }

    // The record once the encoder has started, or after 20 s without it.
    EncoderRecord started() const
    {
        const ULONGLONG deadline = GetTickCount64() + 20000;
        while (readRecord(record).runs.empty() && GetTickCount64() < deadline)
            Sleep(20);
        return readRecord(record);
    }
};

// --- FFmpeg ends with the front ---------------------------------------------

struct EndedFrontRow
{
    std::string name;
    bool userHadOutput;
};

const std::vector<EndedFrontRow> &endedFrontRows()
{
    static const std::vector<EndedFrontRow> rows = {
        {"the front ended: FFmpeg ends too, the next conversion writes output.avi", false},
        {"the front ended after -y: FFmpeg ends too, the user's output.avi is kept", true},
    };
    return rows;
}

// The front ended from outside, as Task Manager or a closed session would:
// it cleans nothing up, and FFmpeg, left alone, would go on writing.
void takesFfmpegAlong(const EndedFrontRow &row, Row &result)
{
    const std::string work = workFolder("ended", row.userHadOutput);
    const std::string output = joined(work, "output.avi");
    const HeldRun held;
    Process front(g_front, "-y -i clip.mp4 " + quotedName(output),
                  held.environment({{"STANDIN_WRITE", "1"}}), Input::Nothing, work);
    const EncoderRecord seen = held.started();
    result.expect(seen.runs.size() == 1,
                  "started " + std::to_string(seen.runs.size()) + " encoders, not one");
    if (seen.runs.size() != 1)
        return;
    front.terminate();
    const unsigned long encoder = std::stoul(seen.runs.front().id);
    result.expect(processEnds(encoder, 5000),
                  "the encoder still runs 5 s after the front was ended");
    // Were it still running, the release would let it write now.
    writeFile(held.release, "");
    Sleep(300);
    result.same(readRecord(held.record).events, {"begin " + seen.runs.front().id},
                "the encoder's beginnings and ends");
    if (row.userHadOutput)
        result.same(readFile(output), UsersVideo, "output.avi afterwards (the user's own bytes)");
    else
        result.expect(!fileExists(output), "output.avi is there, though nothing was converted");

    // The folder is free again, and the next conversion's file is its own.
    const FrontRun next = runFront("-y -i clip.mp4 " + quotedName(output), {{"STANDIN_WRITE", "1"}},
                                   Input::Nothing, work);
    result.same(std::to_string(next.status), "0",
                "the next front's exit status; it said:\n" + next.said);
    checkFolder(work, After::New, result);
}

// --- Ctrl+C in the console ---------------------------------------------------

// The user stops the conversion with Ctrl+C after the yes (-y here): FFmpeg
// closes its file properly, and the part converted so far goes beside the
// user's output.avi, which stays: the yes was to a conversion, not to a
// part of one.
void stopsOnCtrlC(Row &result)
{
    if (!haveConsole())
        throw std::runtime_error(
            "this row needs a console: run the test through wine-run --console");
    const std::string work = workFolder("ctrl c", true);
    const std::string output = joined(work, "output.avi");
    const HeldRun held;
    Process front(g_front, "-y -i clip.mp4 " + quotedName(output),
                  held.environment({{"STANDIN_WRITE", "avi"}, {"STANDIN_CTRL_C", "1"}}),
                  Input::Console, work);
    held.started();
    result.expect(sendCtrlC(), "cannot send Ctrl+C: error " + std::to_string(GetLastError()));
    const auto status = front.wait(20000);
    const std::string said = front.said();
    result.same(status ? std::to_string(*status) : "still running", "130",
                "the front's exit status; it said:\n" + said);
    const EncoderRecord seen = readRecord(held.record);
    result.expect(
        !seen.runs.empty()
            && std::find(seen.events.begin(), seen.events.end(), "end " + seen.runs.front().id)
                   != seen.events.end(),
        "the encoder did not end");
    result.expect(readFile(held.record).find("interrupted ") != std::string::npos,
                  "the encoder saw no Ctrl+C");
    const std::string beside = joined(work, "output-new.avi");
    const std::string stopped = "Stopped after 3.3 s; " + beside
                                + " holds the part converted so far. " + output
                                + " was there before this run and is left in place.";
    result.expect(said.find(stopped) != std::string::npos,
                  "the front did not say \"" + stopped + "\"");
    result.same(readFile(output), UsersVideo, "output.avi afterwards (the user's)");
    result.same(readFile(beside), StandIn::videoOfStatedLength(),
                "output-new.avi afterwards (the stand-in's AVI)");
    result.same(folderListing(work), {"clip.mp4", "output-new.avi", "output.avi"},
                "the work folder afterwards");
}

// --- The front's own file, made before FFmpeg starts ------------------------

// Something the user did to the front's file while FFmpeg writes it.
enum class Tamper { RenameAway, ReplaceWithTheirs, Delete };

struct TamperRow
{
    std::string name;
    Tamper tamper;
};

const std::vector<TamperRow> &tamperRows()
{
    static const std::vector<TamperRow> rows = {
        {"renamed away during the run: refused, output.avi written", Tamper::RenameAway},
        {"the user's file renamed onto its name during the run: refused, both kept",
         Tamper::ReplaceWithTheirs},
        {"deleted during the run: refused, output.avi written", Tamper::Delete},
    };
    return rows;
}

// While the front holds its file, nobody can take its name from it, so the
// video put in place is the one FFmpeg wrote, through the name it was given.
void holdsItsFile(const TamperRow &row, Row &result)
{
    const std::string work = workFolder("held", false);
    const std::string output = joined(work, "output.avi");
    const std::string theirs = joined(work, "theirs.avi");
    writeFile(theirs, UsersVideo);
    const HeldRun held;
    Process front(g_front, "-i clip.mp4 " + quotedName(output),
                  held.environment({{"STANDIN_WRITE", "1"}}), Input::Nothing, work);
    const EncoderRecord seen = held.started();
    result.expect(!seen.runs.empty() && !seen.runs.front().arguments.empty(),
                  "the encoder was not started");
    if (seen.runs.empty() || seen.runs.front().arguments.empty())
        return;
    const std::string partial = seen.runs.front().arguments.back();
    result.same(partial, joined(work, "output.part-" + std::to_string(front.id()) + ".avi"),
                "the file the encoder was given");
    BOOL done = FALSE;
    switch (row.tamper) {
    case Tamper::RenameAway:
        done = MoveFileExW(wide(partial).c_str(), wide(joined(work, "moved.avi")).c_str(), 0);
        break;
    case Tamper::ReplaceWithTheirs:
        done = MoveFileExW(wide(theirs).c_str(), wide(partial).c_str(), MOVEFILE_REPLACE_EXISTING);
        break;
    case Tamper::Delete:
        done = DeleteFileW(wide(partial).c_str());
        break;
    }
    result.expect(!done, "the front's file was taken from it while it held it");
    writeFile(held.release, "");
    const auto status = front.wait();
    result.same(status ? std::to_string(*status) : "still running", "0",
                "the front's exit status; it said:\n" + front.said());
    result.same(readFile(output), StandInVideo, "output.avi afterwards (the stand-in's video)");
    result.same(readFile(theirs), UsersVideo, "theirs.avi afterwards (the user's own bytes)");
    result.same(folderListing(work), {"clip.mp4", "output.avi", "theirs.avi"},
                "the work folder afterwards");
}

// A file of the user's has the very name the front gives its own: it stays
// as it is, and the front makes its file under the next free name. The
// second of two conversions into one folder waits for the first, so its
// process number, and with it that name, is known before it makes the file.
void takesAFreeName(Row &result)
{
    const std::string work = workFolder("planted", false);
    const std::string output = joined(work, "output.avi");
    const HeldRun held;
    const EnvironmentChanges environment = held.environment({{"STANDIN_WRITE", "1"}});
    Process first(g_front, "-y -i clip.mp4 " + quotedName(output), environment, Input::Nothing,
                  work);
    held.started();
    Process second(g_front, "-y -i clip.mp4 " + quotedName(output), environment, Input::Nothing,
                   work);
    const ULONGLONG deadline = GetTickCount64() + 20000;
    while (second.said().find("waiting for it to finish...") == std::string::npos
           && GetTickCount64() < deadline)
        Sleep(20);
    const std::string planted = "output.part-" + std::to_string(second.id()) + ".avi";
    writeFile(joined(work, planted), UsersVideo);
    writeFile(held.release, "");
    const auto firstStatus = first.wait();
    const auto secondStatus = second.wait();
    result.same(firstStatus ? std::to_string(*firstStatus) : "still running", "0",
                "the first front's exit status; it said:\n" + first.said());
    result.same(secondStatus ? std::to_string(*secondStatus) : "still running", "0",
                "the second front's exit status; it said:\n" + second.said());
    const EncoderRecord seen = waitForRecord(held.record);
    result.expect(seen.runs.size() == 2,
                  "started " + std::to_string(seen.runs.size()) + " encoders, not two");
    if (seen.runs.size() == 2 && !seen.runs[1].arguments.empty())
        result.same(seen.runs[1].arguments.back(),
                    joined(work, "output.part-" + std::to_string(second.id()) + "-1.avi"),
                    "the file the second encoder was given");
    result.same(readFile(joined(work, planted)), UsersVideo,
                "the user's " + planted + " afterwards");
    result.same(readFile(output), StandInVideo, "output.avi afterwards (the stand-in's video)");
    result.same(folderListing(work), {"clip.mp4", "output.avi", planted},
                "the work folder afterwards");
}

// No file of the front's can be made where the output is to go: the front
// says so and starts nothing, rather than let FFmpeg make one by its name.
void refusesWithoutItsFile(Row &result)
{
    const std::string folder = joined(g_base, "no such folder");
    const std::string output = joined(folder, "output.avi");
    const FrontRun run = runFront("-i clip.mp4 " + quotedName(output), {{"STANDIN_WRITE", "1"}},
                                  Input::Nothing, g_base);
    result.same(std::to_string(run.status), "1", "the front's exit status");
    const std::string refusal = "Failed: no new file can be made beside " + output + ": ";
    result.expect(run.said.find(refusal) != std::string::npos,
                  "the front did not say \"" + refusal + "\"; it said:\n" + run.said);
    result.expect(run.record.runs.empty(), "the encoder was started");
    result.expect(!fileExists(folder), folder + " is there");
}

// --- The video to convert is output.avi itself ------------------------------

struct SameFileRow
{
    std::string name;
    std::string input;  // "{folder}" is the work folder, "{short}" output.avi's short (8.3) name
    bool refused;
};

const std::vector<SameFileRow> &sameFileRows()
{
    static const std::vector<SameFileRow> rows = {
        {"the same path", "{folder}\\output.avi", true},
        {"other letter case", "{FOLDER}\\OUTPUT.AVI", true},
        {"relative to the work folder", "output.avi", true},
        {"forward slashes", "{folder/}/output.avi", true},
        {"a .. detour", "{folder}\\..\\same file folder\\output.avi", true},
        {"a .\\ on the way", "{folder}\\.\\output.avi", true},
        {"the short 8.3 name", "{short}", true},
        {"a hard link", "{folder}\\hard link.avi", true},
        {"another file: converted", "{folder}\\clip.mp4", false},
    };
    return rows;
}

std::string shortName(const std::string &path)
{
    std::wstring name(32767, L'\0');
    name.resize(GetShortPathNameW(wide(path).c_str(), name.data(), DWORD(name.size())));
    return utf8(name);
}

void refusesToWriteOverItsSource(const SameFileRow &row, Row &result)
{
    const std::string work = workFolder("same file folder", true);
    const std::string output = joined(work, "output.avi");
    if (!CreateHardLinkW(wide(joined(work, "hard link.avi")).c_str(), wide(output).c_str(),
                         nullptr))
        throw std::runtime_error("cannot make a hard link: error "
                                 + std::to_string(GetLastError()));
    std::wstring capitals = wide(work);
    std::transform(capitals.begin(), capitals.end(), capitals.begin(),
                   [](wchar_t c) { return wchar_t(std::towupper(c)); });
    std::string slashes = work;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    std::string input = replacedAll(row.input, "{folder}", work);
    input = replacedAll(input, "{FOLDER}", utf8(capitals));
    input = replacedAll(input, "{folder/}", slashes);
    if (input == "{short}") {
        input = shortName(output);
        result.expect(input.find('~') != std::string::npos,
                      "no short name with ~ for " + output + ": " + input);
    }

    const FrontRun run = runFront("-y -i " + quotedName(input) + " " + quotedName(output),
                                  {{"STANDIN_WRITE", "1"}}, Input::Nothing, work);
    const std::string refusal =
        "The video to convert is " + output + " itself (" + input + " is another name for it)";
    if (row.refused) {
        result.same(std::to_string(run.status), "1", "the front's exit status");
        result.expect(run.said.find(refusal) != std::string::npos,
                      "the front did not say \"" + refusal + "\"; it said:\n" + run.said);
        result.expect(run.record.runs.empty(), "the encoder was started");
        result.same(readFile(output), UsersVideo, "output.avi afterwards (the user's own bytes)");
    } else {
        result.same(std::to_string(run.status), "0",
                    "the front's exit status; it said:\n" + run.said);
        result.same(readFile(output), StandInVideo, "output.avi afterwards (the stand-in's video)");
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::printf("usage: tst_windows_front FRONT STAND-IN\n");
        return 2;
    }
    try {
        g_front = fullPath(argv[1]);
        g_standIn = fullPath(argv[2]);
        g_base = freshFolder(fullPath("front"));
        g_encoder = joined(freshFolder(joined(g_base, "encoder")), "ffmpeg.exe");
        copyFile(g_standIn, g_encoder);
        writeFile(joined(g_base, "clip.mp4"), "video");
    } catch (const std::exception &error) {
        std::printf("FAIL!  setting up: %s\n", error.what());
        return 1;
    }

    std::printf("ANSI code page %u; %s\n", GetACP(),
                haveConsole() ? "in a console" : "no console: the rows that need one fail");
    walk("translation (shared with Linux)", windowsTranslations(), translatesAsOnLinux);
    walk("the launcher's line", launcherFormRows(), translatesTheLaunchersLine);
    walk("quoting", quotingRows(), quotesAsWindowsReads);
    walk("finding FFmpeg", searchRows(), findsFfmpeg);
    walk("places", placeRows(), runsFromAnywhere);
    walk("folder lock", lockRows(), takesTurns);
    walk("endings", endingRows(), endsAsPromised);
    walk("the question before replacing", answerRows(), asksBeforeReplacing);
    walk("the front ended from outside", endedFrontRows(), takesFfmpegAlong);
    walk("output.avi itself as the video", sameFileRows(), refusesToWriteOverItsSource);
    walkRow("Ctrl+C",
            "stopped after the yes: the part converted goes beside output.avi, which stays",
            stopsOnCtrlC);
    walk("the front's own file, held", tamperRows(), holdsItsFile);
    walkRow("the front's own file",
            "its name taken before the run: the user's file kept, the next name used",
            takesAFreeName);
    walkRow("the front's own file", "no folder to make it in: refused before FFmpeg starts",
            refusesWithoutItsFile);
    return finish("tst_windows_front");
}
