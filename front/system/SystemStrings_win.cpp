// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/SystemStrings.h"

#include <cstdlib>

#include <windows.h>
#include <shellapi.h>

std::wstring toWide(const std::string &text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string toUtf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

std::vector<std::string> programArguments(int, char **)
{
    // argv holds the arguments in the local code page, which loses any
    // character outside it; the wide command line has them all.
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int index = 1; wide && index < count; ++index)
        arguments.push_back(toUtf8(wide[index]));
    LocalFree(wide);
    return arguments;
}

std::optional<std::string> environmentVariable(const char *name)
{
    const wchar_t *value = _wgetenv(toWide(name).c_str());
    if (!value)
        return std::nullopt;
    return toUtf8(value);
}

void setEnvironmentVariable(const char *name, const std::string &value)
{
    // Both tables: CreateProcess copies the system's, getenv reads the C runtime's.
    SetEnvironmentVariableW(toWide(name).c_str(), toWide(value).c_str());
    _wputenv_s(toWide(name).c_str(), toWide(value).c_str());
}
