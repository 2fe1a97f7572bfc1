// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder front's promises about the user's files, on Windows, run for
// real under Wine with a stand-in for FFmpeg: files that look like the
// front's own stay as they are, and output.avi is replaced only when it is
// still the very file the user agreed to replace, else the new video goes
// beside it.
//
// Arguments: the front's file, the stand-in encoder's file. The Ctrl+C row
// needs a console: wine-run --console gives it. The full-disk rows need a
// small disk, a folder that small-disk-run names in VEXOR_SMALL_DISK; they
// say they are skipped without one.

#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "StandInVideo.h"
#include "WindowsTest.h"

namespace {

std::string g_front;
std::string g_base;     // this test's folder
std::string g_encoder;  // the stand-in under FFmpeg's name

const std::string UsersVideo = "the user's own video\r\n";
// The user's edit: as many bytes as before, so only the write time tells.
const std::string UsersEdit = "the user's new video\r\n";
const std::string StandInVideo = StandIn::video();
// What a new video put in place has, as any file the user makes: nothing
// read-only or hidden, the archive bit set as on every new file.
const std::vector<std::string> NewFileAttributes = {"ARCHIVE"};

struct FileRow
{
    std::string name;
    bool outputBefore;      // output.avi is there at the question (then -y: the yes)
    std::string duringRun;  // output.avi written with this while FFmpeg runs; empty for nothing
    std::string output;     // what output.avi holds afterwards
    std::string beside;     // what output-new.avi holds afterwards; empty for nothing there
    std::string said;       // in the front's last line
};

const std::vector<FileRow> &fileRows()
{
    static const std::vector<FileRow> rows = {
        {"no output.avi: written, the user's output.part-N.avi untouched", false, "", StandInVideo,
         "", "Written "},
        {"output.avi appears during the run: kept, the video beside it", false, "theirs\n",
         "theirs\n", StandInVideo, "output-new.avi"},
        {"output.avi, yes: replaced", true, "", StandInVideo, "", "Written "},
        {"output.avi changed after the yes: kept, the video beside it", true,
         "changed by the user\n", "changed by the user\n", StandInVideo, "output-new.avi"},
        {"output.avi edited after the yes, its size the same: kept, the video beside it", true,
         UsersEdit, UsersEdit, StandInVideo, "output-new.avi"},
    };
    return rows;
}

FILETIME writeTimeOf(const std::string &path)
{
    FILETIME written{};
    const HANDLE file = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE || !GetFileTime(file, nullptr, nullptr, &written))
        throw std::runtime_error("cannot read the write time of " + path + ": error "
                                 + std::to_string(GetLastError()));
    CloseHandle(file);
    return written;
}

// Writes content into the file at path, in place, as an editor that saves
// into the same file does. Its write time is made to move on: the system
// clock may not have ticked since the file was written last.
void editInPlace(const std::string &path, const std::string &content)
{
    const FILETIME before = fileExists(path) ? writeTimeOf(path) : FILETIME{};
    writeFile(path, content);
    const FILETIME after = writeTimeOf(path);
    if (CompareFileTime(&after, &before) > 0)
        return;
    ULARGE_INTEGER later{};
    later.LowPart = before.dwLowDateTime;
    later.HighPart = before.dwHighDateTime;
    later.QuadPart += 10000000;  // a second on
    const FILETIME edited{later.LowPart, later.HighPart};
    const HANDLE file = CreateFileW(wide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    const bool set = file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, nullptr, &edited);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!set)
        throw std::runtime_error("cannot set the write time of " + path + ": error "
                                 + std::to_string(GetLastError()));
}

void keepsTheUsersFiles(const FileRow &row, Row &result)
{
    const std::string work = freshFolder(joined(g_base, "work"));
    const std::string output = joined(work, "output.avi");
    writeFile(joined(work, "clip.mp4"), "video");
    writeFile(joined(work, "output.part-1.avi"), "mine");
    writeFile(joined(work, "output.part-2024.avi"), "mine too");
    if (row.outputBefore)
        writeFile(output, UsersVideo);
    const std::string record = joined(g_base, "record.txt");
    const std::string release = joined(g_base, "release");
    DeleteFileW(wide(record).c_str());
    DeleteFileW(wide(release).c_str());
    EnvironmentChanges environment{
        {"STANDIN_RECORD", record}, {"VEXOR_FFMPEG", g_encoder}, {"STANDIN_WRITE", "1"}};
    if (!row.duringRun.empty())
        environment["STANDIN_WAIT_FOR"] = release;
    Process front(g_front,
                  std::string(row.outputBefore ? "-y " : "") + "-i clip.mp4 \"" + output + "\"",
                  environment, Input::Nothing, work);
    if (!row.duringRun.empty()) {
        const ULONGLONG deadline = GetTickCount64() + 20000;
        while (readRecord(record).runs.empty() && GetTickCount64() < deadline)
            Sleep(20);
        // Written in place: the same file, with a new write time (and
        // another size, but for the row that keeps it).
        editInPlace(output, row.duringRun);
        writeFile(release, "go");
    }
    const auto status = front.wait(30000);
    const std::string said = front.said();
    result.same(status ? std::to_string(*status) : "still running", "0",
                "the front's exit status; it said:\n" + said);
    const std::string last =
        said.substr(said.find_last_of('\n', said.size() > 2 ? said.size() - 2 : 0) + 1);
    result.expect(last.find(row.said) != std::string::npos,
                  "the last line does not say \"" + row.said + "\": " + last);
    result.same(readFile(output), row.output, "output.avi afterwards");
    if (row.output == StandInVideo)
        result.same(attributesOf(output), NewFileAttributes, "the new output.avi's attributes");
    std::vector<std::string> expected{"clip.mp4", "output.avi", "output.part-1.avi",
                                      "output.part-2024.avi"};
    if (!row.beside.empty()) {
        result.same(readFile(joined(work, "output-new.avi")), row.beside,
                    "output-new.avi afterwards");
        result.same(attributesOf(joined(work, "output-new.avi")), NewFileAttributes,
                    "the new output-new.avi's attributes");
        expected.insert(expected.begin() + 1, "output-new.avi");
    }
    result.same(folderListing(work), expected, "the work folder afterwards");
    result.same(readFile(joined(work, "output.part-1.avi")), "mine",
                "the user's output.part-1.avi");
    result.same(readFile(joined(work, "output.part-2024.avi")), "mine too",
                "the user's output.part-2024.avi");
}

struct FullDiskRow
{
    std::string name;
    bool outputBefore;  // the user's output.avi is there (then -y: the yes)
};

const std::vector<FullDiskRow> &fullDiskRows()
{
    static const std::vector<FullDiskRow> rows = {
        {"output.avi, yes, the disk fills: output.avi kept byte for byte, the partial gone", true},
        {"no output.avi, the disk fills: no output.avi made, the partial gone", false},
    };
    return rows;
}

// FFmpeg 5.1 writes until the disk is full, says it could not write the
// trailer and exits with 0: the front must not take that for a finished
// video.
void keepsTheUsersFileOnAFullDisk(const FullDiskRow &row, Row &result)
{
    const char *smallDisk = std::getenv("VEXOR_SMALL_DISK");
    if (!smallDisk || !*smallDisk)
        throw RowSkipped("no small disk to fill (small-disk-run mounts one, as root)");
    const std::string work = freshFolder(joined(fullPath(smallDisk), "work"));
    const std::string output = joined(work, "output.avi");
    writeFile(joined(work, "clip.mp4"), "video");
    if (row.outputBefore)
        writeFile(output, UsersVideo);
    const std::string outputBefore = proofOf(output);
    const std::string clipBefore = proofOf(joined(work, "clip.mp4"));
    const std::string record = joined(g_base, "record.txt");
    DeleteFileW(wide(record).c_str());
    Process front(
        g_front, std::string(row.outputBefore ? "-y " : "") + "-i clip.mp4 \"" + output + "\"",
        {{"STANDIN_RECORD", record}, {"VEXOR_FFMPEG", g_encoder}, {"STANDIN_WRITE", "fill"}},
        Input::Nothing, work);
    const auto status = front.wait(30000);
    const std::string said = front.said();
    result.same(status ? std::to_string(*status) : "still running", "1",
                "the front's exit status; it said:\n" + said);
    result.expect(said.find("No space left on device") != std::string::npos,
                  "the stand-in did not fill the disk; the front said:\n" + said);
    const std::string last =
        said.substr(said.find_last_of('\n', said.size() > 2 ? said.size() - 2 : 0) + 1);
    const std::string full =
        "Failed: the disk is full, and the new video could not be written whole.";
    result.expect(last.find(full) != std::string::npos,
                  "the last line does not say \"" + full + "\": " + last);
    result.same(proofOf(output), outputBefore, "output.avi afterwards");
    result.same(proofOf(joined(work, "clip.mp4")), clipBefore, "clip.mp4 afterwards");
    result.same(folderListing(work),
                row.outputBefore ? std::vector<std::string>{"clip.mp4", "output.avi"}
                                 : std::vector<std::string>{"clip.mp4"},
                "the work folder afterwards");
    removeTree(work);
}

// Ctrl+C at the question: nothing is started, output.avi stays, and the
// last line and the status say it was stopped, as on Linux.
void stopsAtTheQuestion(Row &result)
{
    if (!haveConsole())
        throw std::runtime_error(
            "this row needs a console: run the test through wine-run --console");
    const std::string work = freshFolder(joined(g_base, "question"));
    const std::string output = joined(work, "output.avi");
    writeFile(joined(work, "clip.mp4"), "video");
    writeFile(output, UsersVideo);
    const std::string record = joined(g_base, "record.txt");
    DeleteFileW(wide(record).c_str());
    Process front(g_front, "-i clip.mp4 \"" + output + "\"",
                  {{"STANDIN_RECORD", record}, {"VEXOR_FFMPEG", g_encoder}}, Input::Console, work);
    const ULONGLONG deadline = GetTickCount64() + 20000;
    while (front.said().find("Overwrite? [y/N] ") == std::string::npos
           && GetTickCount64() < deadline)
        Sleep(20);
    result.expect(sendCtrlC(), "cannot send Ctrl+C: error " + std::to_string(GetLastError()));
    const auto status = front.wait(20000);
    const std::string said = front.said();
    result.same(status ? std::to_string(*status) : "still running", "130",
                "the front's exit status; it said:\n" + said);
    const std::string stopped = "Not converted: stopped by signal 2 before the conversion began.";
    result.expect(said.find(stopped) != std::string::npos,
                  "the front did not say \"" + stopped + "\"");
    result.expect(!fileExists(record), "the encoder was started");
    result.same(readFile(output), UsersVideo, "output.avi afterwards");
    result.same(folderListing(work), {"clip.mp4", "output.avi"}, "the work folder afterwards");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::printf("usage: tst_windows_files FRONT STAND-IN\n");
        return 2;
    }
    try {
        g_front = fullPath(argv[1]);
        g_base = freshFolder(fullPath("files"));
        g_encoder = joined(freshFolder(joined(g_base, "encoder")), "ffmpeg.exe");
        copyFile(fullPath(argv[2]), g_encoder);
    } catch (const std::exception &error) {
        std::printf("FAIL!  setting up: %s\n", error.what());
        return 1;
    }
    walk("the user's files", fileRows(), keepsTheUsersFiles);
    walk("a full disk", fullDiskRows(), keepsTheUsersFileOnAFullDisk);
    walkRow("Ctrl+C", "at the question: nothing started, output.avi kept", stopsAtTheQuestion);
    return finish("tst_windows_files");
}
