// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for FFmpeg on Windows. It notes how it was started, the raw
// command line and its current folder, in the file STANDIN_RECORD names,
// and then does what the test asks of it through its environment:
//   STANDIN_REFUSE=word  fail (status 1) when any argument is that word,
//                        as an FFmpeg without that encoder would;
//   STANDIN_WAIT_FOR=f   take until the file f is there (at most 30 s), as a
//                        conversion would;
//   STANDIN_WRITE=1      write a small whole AVI into the last argument, the
//                        output, unless -n says not to replace a file that is
//                        there (StandInVideo.h);
//   STANDIN_WRITE=avi    write there a whole AVI that states 3.30 s instead;
//   STANDIN_CTRL_C=1     on Ctrl+C, stop waiting, write the output, say
//                        "Exiting normally, received signal 2." and end with
//                        status 255, as FFmpeg does;
//   STANDIN_EXIT=n       end with that status.
// Each run appends one block, from "begin <id>" to "ready", and later a
// line "end <id>", so two runs at once can be told apart and put in order.

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <share.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "StandInVideo.h"
#include "system/SystemStrings.h"

namespace {

std::wstring variable(const wchar_t *name)
{
    std::wstring value(32767, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

// One write per call, appended, so two stand-ins writing at once keep their
// lines whole.
void append(const std::wstring &file, const std::string &text)
{
    if (file.empty())
        return;
    const HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(handle, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(handle);
}

volatile LONG g_interrupted = 0;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT)
        return FALSE;
    InterlockedExchange(&g_interrupted, 1);
    return TRUE;
}

}  // namespace

int main()
{
    const std::wstring record = variable(L"STANDIN_RECORD");
    const std::string id = std::to_string(GetCurrentProcessId());

    int count = 0;
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring folder(32767, L'\0');
    folder.resize(GetCurrentDirectoryW(DWORD(folder.size()), folder.data()));

    std::string block = "begin " + id + "\n";
    block += "line " + std::string(GetCommandLineA()) + "\n";
    block += "wline " + toUtf8(GetCommandLineW()) + "\n";
    block += "folder " + toUtf8(folder) + "\n";
    bool refused = false;
    const std::wstring refuse = variable(L"STANDIN_REFUSE");
    for (int index = 1; index < count; ++index) {
        block += "arg " + toUtf8(arguments[index]) + "\n";
        refused = refused || (!refuse.empty() && refuse == arguments[index]);
    }
    block += "ready\n";
    append(record, block);

    if (variable(L"STANDIN_CTRL_C") == L"1")
        SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    const std::wstring release = variable(L"STANDIN_WAIT_FOR");
    for (int waited = 0; !release.empty() && waited < 3000 && !g_interrupted
                         && GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES;
         ++waited)
        Sleep(10);

    bool noOverwrite = false;
    for (int index = 1; index < count; ++index)
        noOverwrite = noOverwrite || std::wstring(arguments[index]) == L"-n";
    // As FFmpeg: with -n, an output that is there ends the run.
    if (noOverwrite && count > 1
        && GetFileAttributesW(arguments[count - 1]) != INVALID_FILE_ATTRIBUTES)
        refused = true;

    const std::wstring write = variable(L"STANDIN_WRITE");
    if ((write == L"1" || write == L"avi") && count > 1 && !refused) {
        // As FFmpeg opens its output on Windows: anew, sharing reading and
        // writing with whoever else has the file open.
        const int output =
            _wsopen(arguments[count - 1], _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYNO,
                    _S_IREAD | _S_IWRITE);
        if (output >= 0) {
            const std::string content =
                write == L"avi" ? StandIn::videoOfStatedLength() : StandIn::video();
            _write(output, content.data(), unsigned(content.size()));
            _close(output);
        }
    }
    LocalFree(arguments);

    if (g_interrupted) {
        append(record, "interrupted " + id + "\n");
        std::fprintf(stderr, "Exiting normally, received signal 2.\n");
        std::fflush(stderr);
    }
    append(record, "end " + id + "\n");
    if (g_interrupted)
        return 255;
    if (refused)
        return 1;
    const std::wstring status = variable(L"STANDIN_EXIT");
    return status.empty() ? 0 : std::stoi(status);
}
