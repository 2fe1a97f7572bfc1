// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowsTest.h"

#include "system/SystemStrings.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

int g_passed = 0;
int g_failed = 0;
int g_skipped = 0;

std::string shown(const std::vector<std::string> &list)
{
    std::string text = "[";
    // The text is longer than the opening bracket only after the first item, so the comma goes
    // between items: a and b give ["a", "b"], an empty list gives [].
    for (const std::string &item : list)
        text += (text.size() > 1 ? ", \"" : "\"") + item + "\"";
    return text + "]";
}

fs::path native(const std::string &path)
{
    // On Windows a path made straight from a std::string would be read in the ANSI code page;
    // u8path reads it as UTF-8.
    return fs::u8path(path);
}

std::wstring upper(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return wchar_t(std::towupper(c)); });
    return text;
}

// The environment block for CreateProcessW: the test's own variables with
// the changes made, sorted as Windows expects.
std::wstring environmentBlock(const EnvironmentChanges &changes)
{
    // Names of variables ignore case on Windows, so a change to "Path" has to replace an existing
    // "PATH". The map's own order also gives the sorting the block needs.
    std::map<std::wstring, std::wstring> variables;  // by upper-case name
    std::map<std::wstring, std::wstring> spelling;
    wchar_t *strings = GetEnvironmentStringsW();
    // The strings lie one after another, each with its own null, and an empty one ends them; the
    // +1 steps over that null.
    for (const wchar_t *entry = strings; *entry; entry += wcslen(entry) + 1) {
        const std::wstring text = entry;
        // For "=C:=C:\work" the search from 1 finds the sign at index 3, so the name is "=C:" and
        // the value "C:\work".
        const std::size_t equals = text.find(L'=', 1);  // "=C:=C:\..." starts with one
        if (equals == std::wstring::npos)
            continue;
        const std::wstring name = text.substr(0, equals);
        variables[upper(name)] = text.substr(equals + 1);
        spelling[upper(name)] = name;
    }
    FreeEnvironmentStringsW(strings);
    for (const auto &[name, value] : changes) {
        const std::wstring key = upper(wide(name));
        // No value and an empty value both remove the variable. Its entry in spelling may stay,
        // since the block is built from variables alone.
        if (value && !value->empty()) {
            variables[key] = wide(*value);
            spelling[key] = wide(name);
        } else {
            variables.erase(key);
        }
    }
    std::wstring block;
    for (const auto &[key, value] : variables)
        block += spelling[key] + L'=' + value + L'\0';
    // Each entry already ends in a null; this further one marks the end of the whole block.
    return block + L'\0';
}

}  // namespace

// Does not throw or return early for the caller: a check that cannot go on after a failure has to
// return by itself.
void Row::expect(bool ok, const std::string &what)
{
    if (!ok)
        m_failures.push_back(what);
}

void Row::same(const std::string &actual, const std::string &expected, const std::string &what)
{
    if (actual != expected)
        m_failures.push_back(what + "\n      actual:   " + actual
                             + "\n      expected: " + expected);
}

// Order and number of items count too; both lists are printed whole when they differ.
void Row::same(const std::vector<std::string> &actual, const std::vector<std::string> &expected,
               const std::string &what)
{
    if (actual != expected)
        m_failures.push_back(what + "\n      actual:   " + shown(actual)
                             + "\n      expected: " + shown(expected));
}

void walkRow(const std::string &table, const std::string &name,
             const std::function<void(Row &)> &check)
{
    Row row;
    const ULONGLONG start = GetTickCount64();
    try {
        check(row);
    } catch (const RowSkipped &reason) {
        // The early return leaves the row out of both passed and failed, whatever checks it noted
        // before it was skipped.
        ++g_skipped;
        std::printf("SKIP   %s: %s: %s\n", table.c_str(), name.c_str(), reason.what());
        std::fflush(stdout);
        return;
    } catch (const std::exception &error) {
        // The exception joins the failures noted before it, so those are still printed.
        row.expect(false, std::string("exception: ") + error.what());
    }
    if (row.failures().empty()) {
        ++g_passed;
        std::printf("PASS   %s: %s (%llu ms)\n", table.c_str(), name.c_str(),
                    GetTickCount64() - start);
    } else {
        ++g_failed;
        std::printf("FAIL!  %s: %s (%llu ms)\n", table.c_str(), name.c_str(),
                    GetTickCount64() - start);
        for (const std::string &failure : row.failures())
            std::printf("    %s\n", failure.c_str());
    }
    // Flushed after each row, so the results so far are out even if a later row brings the program
    // down.
    std::fflush(stdout);
}

int finish(const char *program)
{
    std::printf("Totals for %s: %d passed, %d failed, %d skipped\n", program, g_passed, g_failed,
                g_skipped);
    std::fflush(stdout);
    return g_failed == 0 ? 0 : 1;
}

std::wstring wide(const std::string &text)
{
    return toWide(text);
}

std::string utf8(const std::wstring &text)
{
    return toUtf8(text);
}

std::optional<std::string> ansi(const std::string &text)
{
    const std::wstring source = wide(text);
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (source.empty())
        return std::string();
    BOOL lost = FALSE;
    // The first call only measures and the second fills the buffer. Without WC_NO_BEST_FIT_CHARS a
    // character outside the code page could become a similar one without lost being set.
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, source.data(),
                                           int(source.size()), nullptr, 0, nullptr, &lost);
    std::string result(std::size_t(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, source.data(), int(source.size()),
                        result.data(), length, nullptr, &lost);
    if (lost)
        return std::nullopt;
    return result;
}

std::string fullPath(const std::string &path)
{
    std::wstring full(32767, L'\0');
    // On success the call returns the length without the null, which cuts the buffer to the path.
    // A relative path is completed from the current folder, and nothing needs to exist there.
    full.resize(GetFullPathNameW(wide(path).c_str(), DWORD(full.size()), full.data(), nullptr));
    return utf8(full);
}

std::string joined(const std::string &folder, const std::string &name)
{
    // Keeps a drive's root from getting two separators: "C:\" and "a" give "C:\a", as "C:" and "a"
    // do.
    if (!folder.empty() && folder.back() == '\\')
        return folder + name;
    return folder + '\\' + name;
}

// Hands back the path it was given, so a call can stand inside joined() or an assignment. Missing
// parent folders are made as well.
std::string freshFolder(const std::string &path)
{
    removeTree(path);
    fs::create_directories(native(path));
    return path;
}

void removeTree(const std::string &path)
{
    const fs::path root = native(path);
    const ULONGLONG deadline = GetTickCount64() + 10000;
    for (;;) {
        std::error_code error;
        // symlink_status looks at the entry itself, so a link whose target is gone still counts as
        // there and gets removed.
        if (!fs::exists(fs::symlink_status(root, error)))
            return;
        // FILE_ATTRIBUTE_NORMAL clears READONLY, HIDDEN and SYSTEM at once,
        // of the folders too: a read-only file or folder is not deleted.
        SetFileAttributesW(root.c_str(), FILE_ATTRIBUTE_NORMAL);
        // The walk uses the error code, so a folder that vanishes or cannot be read ends this pass
        // instead of throwing.
        for (auto entry = fs::recursive_directory_iterator(root, error);
             !error && entry != fs::recursive_directory_iterator(); entry.increment(error))
            SetFileAttributesW(entry->path().c_str(), FILE_ATTRIBUTE_NORMAL);
        // A walk cut short decides nothing; only the result of remove_all does.
        error.clear();
        fs::remove_all(root, error);
        if (!error)
            return;
        // Not a sleep that decides: only a file still held open by a program
        // that is ending stays for a moment; anything else fails below.
        if (GetTickCount64() > deadline) {
            // One last try; should it succeed after all, the return below ends the loop.
            fs::remove_all(root);  // throws, naming the file that stays
            return;
        }
        Sleep(50);
    }
}

std::vector<std::string> attributesOf(const std::string &path)
{
    static const std::vector<std::pair<DWORD, std::string>> names = {
        {FILE_ATTRIBUTE_READONLY, "READONLY"},
        {FILE_ATTRIBUTE_HIDDEN, "HIDDEN"},
        {FILE_ATTRIBUTE_SYSTEM, "SYSTEM"},
        {FILE_ATTRIBUTE_DIRECTORY, "DIRECTORY"},
        {FILE_ATTRIBUTE_ARCHIVE, "ARCHIVE"},
        {FILE_ATTRIBUTE_DEVICE, "DEVICE"},
        {FILE_ATTRIBUTE_NORMAL, "NORMAL"},
        {FILE_ATTRIBUTE_TEMPORARY, "TEMPORARY"},
        {FILE_ATTRIBUTE_SPARSE_FILE, "SPARSE_FILE"},
        {FILE_ATTRIBUTE_REPARSE_POINT, "REPARSE_POINT"},
        {FILE_ATTRIBUTE_COMPRESSED, "COMPRESSED"},
        {FILE_ATTRIBUTE_OFFLINE, "OFFLINE"},
        {FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, "NOT_CONTENT_INDEXED"},
        {FILE_ATTRIBUTE_ENCRYPTED, "ENCRYPTED"},
    };
    const DWORD attributes = GetFileAttributesW(native(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {"missing"};
    std::vector<std::string> set;
    DWORD named = 0;
    for (const auto &[bit, name] : names) {
        // Collects the bits the table knows, so that any others are reported as one hexadecimal
        // number instead of being dropped. Attributes 0x21 give READONLY and ARCHIVE.
        named |= bit;
        if (attributes & bit)
            set.push_back(name);
    }
    if (attributes & ~named) {
        std::ostringstream rest;
        rest << "0x" << std::hex << (attributes & ~named);
        set.push_back(rest.str());
    }
    return set;
}

void copyFile(const std::string &from, const std::string &to)
{
    fs::copy_file(native(from), native(to), fs::copy_options::overwrite_existing);
}

bool fileExists(const std::string &path)
{
    std::error_code error;
    // An error while looking counts as not there, rather than throwing.
    return fs::exists(native(path), error);
}

std::string readFile(const std::string &path)
{
    // Binary mode keeps CR LF as it is. A file that is not there reads as empty text, which lets
    // readRecord be called before the encoder has written anything.
    std::ifstream stream(native(path), std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

void writeFile(const std::string &path, const std::string &content)
{
    std::ofstream stream(native(path), std::ios::binary | std::ios::trunc);
    stream << content;
    if (!stream)
        throw std::runtime_error("cannot write " + path);
}

bool haveConsole()
{
    DWORD mode = 0;
    // The call fails for a pipe, a file or no handle at all, so success means that standard input
    // is a console.
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

Process::Process(const std::string &program, const std::string &arguments,
                 const EnvironmentChanges &environment, Input input, const std::string &folder,
                 Group group)
{
    // The process id tells test programs running at once apart, and the serial number tells the
    // processes of one test apart.
    static int serial = 0;
    wchar_t temporary[MAX_PATH + 1];
    GetTempPathW(MAX_PATH, temporary);
    m_outputFile = utf8(temporary) + "vexor-test-" + std::to_string(GetCurrentProcessId()) + "-"
                   + std::to_string(++serial) + ".txt";

    // The TRUE makes the handles inheritable; together with the TRUE given to CreateProcessW it
    // lets the started program use them.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE output =
        CreateFileW(wide(m_outputFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE nothing = INVALID_HANDLE_VALUE;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    // Reading from NUL gives end of file at once, so a program that asks a question does not hang.
    if (input == Input::Nothing) {
        nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inheritable, OPEN_EXISTING, 0, nullptr);
        in = nothing;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = output;
    // The same handle serves both outputs, so their text lands in one file in the order it was
    // written.
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    // The quotes keep a program path with spaces one token. The line must be a writable buffer, as
    // CreateProcessW may change it.
    std::wstring line =
        L"\"" + wide(program) + L"\"" + (arguments.empty() ? L"" : L" " + wide(arguments));
    std::wstring block = environmentBlock(environment);
    // Wine now and then loses a new process while its loader is still setting
    // it up, and says ERROR_INTERNAL_ERROR: not a line of the program has run
    // then, so starting it again tests the very same thing.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 1; attempt <= 3 && !m_process; ++attempt) {
        // Without CREATE_UNICODE_ENVIRONMENT the UTF-16 block would be read as ANSI text. A new
        // process group starts with Ctrl+C turned off.
        const DWORD flags =
            CREATE_UNICODE_ENVIRONMENT | (group == Group::Own ? CREATE_NEW_PROCESS_GROUP : 0);
        if (CreateProcessW(wide(program).c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                           block.data(), folder.empty() ? nullptr : wide(folder).c_str(), &startup,
                           &process)) {
            CloseHandle(process.hThread);
            m_process = process.hProcess;
        } else if ((error = GetLastError()) != ERROR_INTERNAL_ERROR) {
            break;
        } else {
            std::printf("(Wine lost %s as it started it; starting it again)\n", program.c_str());
        }
    }
    // The started program holds its own copies. These are closed before the throw below, because
    // the destructor does not run for a constructor that throws.
    CloseHandle(output);
    if (nothing != INVALID_HANDLE_VALUE)
        CloseHandle(nothing);
    if (!m_process)
        throw std::runtime_error("cannot start " + program + ": error " + std::to_string(error));
}

Process::~Process()
{
    if (m_process) {
        // A program still running is ended here, so a row that gives up early does not leave it
        // behind.
        if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT)
            TerminateProcess(m_process, 1);
        CloseHandle(m_process);
    }
    DeleteFileW(wide(m_outputFile).c_str());
}

unsigned long Process::id() const
{
    return GetProcessId(m_process);
}

void Process::terminate()
{
    TerminateProcess(m_process, 1);
    // TerminateProcess only asks for the end and returns; the wait lets the caller rely on the
    // process being gone, within 10 s.
    WaitForSingleObject(m_process, 10000);
}

std::optional<unsigned long> Process::wait(unsigned long timeoutMs)
{
    // The exit code is read only once the process has ended, since a running one would report
    // STILL_ACTIVE as if it were a status. A timeout of 0 just asks.
    if (WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD status = 0;
    GetExitCodeProcess(m_process, &status);
    return status;
}

std::string Process::said() const
{
    // The C runtime writes its line ends as CR LF.
    std::string text = readFile(m_outputFile);
    // Erasing the CR leaves the position on the LF, from where the search goes on. A CR without an
    // LF after it stays.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

EncoderRecord readRecord(const std::string &path)
{
    EncoderRecord record;
    std::istringstream lines(readFile(path));
    std::string line;
    auto runWithId = [&](const std::string &id) -> EncoderRun * {
        for (EncoderRun &run : record.runs) {
            if (run.id == id)
                return &run;
        }
        return nullptr;
    };
    // Points into record.runs, which may move when it grows, so it is set again right after each
    // emplace_back. It is null outside a block from "begin" to "ready".
    EncoderRun *current = nullptr;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        // Only the first space divides: "arg a b" gives the key "arg" and the value "a b". A line
        // without a space is all key.
        const std::string key = line.substr(0, space);
        const std::string value =
            space == std::string::npos ? std::string() : line.substr(space + 1);
        if (key == "begin") {
            record.runs.emplace_back();
            record.runs.back().id = value;
            record.events.push_back(line);
            current = &record.runs.back();
        } else if (key == "end") {
            record.events.push_back(line);
            // Found by id and not through current, since another run's block may have come in
            // between. Lines with other keys, such as "interrupted", are passed over.
            if (EncoderRun *run = runWithId(value))
                run->ended = true;
        } else if (key == "ready") {
            current = nullptr;
        } else if (current && key == "line") {
            current->line = value;
        } else if (current && key == "wline") {
            current->wline = value;
        } else if (current && key == "folder") {
            current->folder = value;
        } else if (current && key == "arg") {
            current->arguments.push_back(value);
        }
    }
    return record;
}

EncoderRecord waitForRecord(const std::string &path, unsigned long timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        EncoderRecord record = readRecord(path);
        const bool allEnded = std::all_of(record.runs.begin(), record.runs.end(),
                                          [](const EncoderRun &run) { return run.ended; });
        // all_of holds for an empty list, so a record without runs has to be ruled out separately,
        // or the wait would end before the encoder started.
        if (!record.runs.empty() && allEnded) {
            // "end" is its last word, but its file may stay in use until it is gone.
            for (const EncoderRun &run : record.runs) {
                if (const HANDLE process =
                        OpenProcess(SYNCHRONIZE, FALSE, DWORD(std::stoul(run.id)))) {
                    WaitForSingleObject(process, 5000);
                    CloseHandle(process);
                }
            }
            return record;
        }
        // When time is up the record is returned as it stands, so the caller has to look at runs
        // and ended itself.
        if (GetTickCount64() > deadline)
            return record;
        Sleep(20);
    }
}

bool processEnds(unsigned long id, unsigned long timeoutMs)
{
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(id));
    // A process that cannot be opened by its id is taken as gone.
    if (!process)
        return true;
    const bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

std::vector<std::string> folderListing(const std::string &folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(native(folder)))
        names.push_back(entry.path().filename().u8string());
    // The iterator promises no order, so the names are sorted to make listings comparable. A
    // folder that cannot be opened throws.
    std::sort(names.begin(), names.end());
    return names;
}

std::string afterProgram(const std::string &line)
{
    std::size_t index = 0;
    if (!line.empty() && line[0] == '"') {
        // A quoted program ends at its closing quote: "C:\a b\f.exe" -i x gives -i x. Without a
        // closing quote nothing is left over.
        index = line.find('"', 1);
        index = index == std::string::npos ? line.size() : index + 1;
    } else {
        index = line.find_first_of(" \t");
        if (index == std::string::npos)
            index = line.size();
    }
    while (index < line.size() && (line[index] == ' ' || line[index] == '\t'))
        ++index;
    return line.substr(index);
}

std::string proofOf(const std::string &path)
{
    if (!fileExists(path))
        return "missing";
    const std::string bytes = readFile(path);
    FILETIME written{};
    // Asking only for the attributes and sharing everything lets the time be read while another
    // program has the file open.
    const HANDLE file = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    const bool known =
        file != INVALID_HANDLE_VALUE && GetFileTime(file, nullptr, nullptr, &written);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!known)
        throw std::runtime_error("cannot read the write time of " + path + ": error "
                                 + std::to_string(GetLastError()));
    // Long contents as a checksum (FNV-1a), so a failure stays readable.
    unsigned long long sum = 14695981039346656037ull;
    // The cast keeps bytes above 127 from being sign-extended, which would change the upper bits
    // of the sum.
    for (const char byte : bytes)
        sum = (sum ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    // Up to 64 bytes are shown as they are, longer contents as the checksum. The two halves of the
    // write time make one 64-bit number.
    return "size " + std::to_string(bytes.size()) + ", written at "
           + std::to_string((ULONGLONG(written.dwHighDateTime) << 32) | written.dwLowDateTime)
           + (bytes.size() <= 64 ? ", bytes \"" + bytes + "\""
                                 : ", checksum " + std::to_string(sum));
}

bool sendCtrlC()
{
    // Turns off any ignoring of Ctrl+C, which is a setting that programs started later would
    // inherit.
    SetConsoleCtrlHandler(nullptr, FALSE);
    // Returning TRUE for Ctrl+C stops the default handler, which would end the test. It has to be
    // in place before the event is sent.
    SetConsoleCtrlHandler(
        +[](DWORD event) -> BOOL { return event == CTRL_C_EVENT; }, TRUE);
    // Group 0 means every process sharing this console, the test included.
    return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
}
