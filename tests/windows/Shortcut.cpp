// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a Windows shortcut (.lnk) as Explorer does, through IShellLink, for
// the installer's test:
//   shortcut FILE.lnk          prints target=, arguments=, folder=, icon=
//                              (path,index), one a line, in UTF-8;
//   shortcut --start FILE.lnk  starts the target with its arguments in its
//                              working folder, as a click on the Start-menu
//                              entry does, prints pid=<its Windows process
//                              id> and ends without waiting for it.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

#include "system/SystemStrings.h"

namespace {

struct Link
{
    std::wstring target, arguments, folder, icon;
    int iconIndex = 0;
};

bool readLink(const std::wstring &file, Link &link)
{
    IShellLinkW *shell = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&shell))))
        return false;
    IPersistFile *persist = nullptr;
    bool read =
        SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist)))
        && SUCCEEDED(persist->Load(file.c_str(), STGM_READ));
    if (read) {
        std::wstring buffer(MAX_PATH * 4, L'\0');
        auto text = [&buffer]() { return std::wstring(buffer.c_str()); };
        // The path as stored, environment names and all, not looked up anew.
        read = SUCCEEDED(shell->GetPath(buffer.data(), int(buffer.size()), nullptr, SLGP_RAWPATH));
        link.target = text();
        buffer.assign(buffer.size(), L'\0');
        shell->GetArguments(buffer.data(), int(buffer.size()));
        link.arguments = text();
        buffer.assign(buffer.size(), L'\0');
        shell->GetWorkingDirectory(buffer.data(), int(buffer.size()));
        link.folder = text();
        buffer.assign(buffer.size(), L'\0');
        shell->GetIconLocation(buffer.data(), int(buffer.size()), &link.iconIndex);
        link.icon = text();
    }
    if (persist)
        persist->Release();
    shell->Release();
    return read;
}

}  // namespace

int main()
{
    int count = 0;
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const bool start = count == 3 && std::wstring(arguments[1]) == L"--start";
    if (count != 2 && !start) {
        std::fprintf(stderr, "usage: shortcut [--start] FILE.lnk\n");
        return 2;
    }
    CoInitialize(nullptr);
    Link link;
    if (!readLink(arguments[count - 1], link)) {
        std::fprintf(stderr, "shortcut: cannot read %s\n", toUtf8(arguments[count - 1]).c_str());
        return 1;
    }
    if (!start) {
        std::printf("target=%s\narguments=%s\nfolder=%s\nicon=%s,%d\n", toUtf8(link.target).c_str(),
                    toUtf8(link.arguments).c_str(), toUtf8(link.folder).c_str(),
                    toUtf8(link.icon).c_str(), link.iconIndex);
        return 0;
    }
    // As Explorer, which has the foreground when the entry is clicked, lets
    // the program it starts take the keyboard.
    AllowSetForegroundWindow(ASFW_ANY);
    std::wstring line =
        L"\"" + link.target + L"\"" + (link.arguments.empty() ? L"" : L" " + link.arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(link.target.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        link.folder.empty() ? nullptr : link.folder.c_str(), &startup, &process)) {
        std::fprintf(stderr, "shortcut: cannot start %s: error %lu\n", toUtf8(link.target).c_str(),
                     GetLastError());
        return 1;
    }
    std::printf("pid=%lu\n", process.dwProcessId);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
