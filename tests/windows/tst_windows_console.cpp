// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder front's console on Windows, run for real under a stand-in
// FFmpeg: started in a console window of its own, as the converter starts
// it, the front holds the window after its last line until Enter is
// pressed; started from the user's own console, it
// ends at once.
//
// Arguments: the front's file, the stand-in encoder's file. The test needs
// a console of its own for the second kind: wine-run --console gives it.

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "WindowsTest.h"

namespace {

std::string g_front;
std::string g_base;
std::string g_encoder;

const std::string Preset3 =
    "-vcodec xvid -acodec mp3 -b 800kb -ab 192kb -b 150kb -r 30 -s 320x240 -ab 128 -ar 48000";
const std::string Prompt = "Press Enter to close this window";

// Waits until check() holds, at most timeoutMs; whether it held.
template<typename Check> bool until(Check check, unsigned long timeoutMs = 20000)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!check()) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(50);
    }
    return true;
}

// A key typed on the keyboard of the console the test is in.
void typeKey(WORD key, wchar_t character, DWORD modifiers)
{
    HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD keys[2]{};
    for (int index = 0; index < 2; ++index) {
        keys[index].EventType = KEY_EVENT;
        keys[index].Event.KeyEvent.bKeyDown = index == 0;
        keys[index].Event.KeyEvent.wRepeatCount = 1;
        keys[index].Event.KeyEvent.wVirtualKeyCode = key;
        keys[index].Event.KeyEvent.uChar.UnicodeChar = character;
        keys[index].Event.KeyEvent.dwControlKeyState = modifiers;
    }
    DWORD written = 0;
    WriteConsoleInputW(input, keys, 2, &written);
    CloseHandle(input);
}

// As a person types it: the console makes it a Ctrl+C for all in it.
void typeCtrlC()
{
    typeKey('C', 3, LEFT_CTRL_PRESSED);
}

// The front in a console window of its own, whose screen the test reads
// and whose keyboard it types on by attaching to that console.
class OwnConsole
{
public:
    OwnConsole(const std::string &arguments, const EnvironmentChanges &environment,
               const std::string &folder)
    {
        for (const auto &[name, value] : environment)
            SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr);
        std::wstring line = wide("\"" + g_front + "\" " + arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (CreateProcessW(wide(g_front).c_str(), line.data(), nullptr, nullptr, FALSE,
                           CREATE_NEW_CONSOLE, nullptr, wide(folder).c_str(), &startup, &process)) {
            CloseHandle(process.hThread);
            m_process = process.hProcess;
            m_id = process.dwProcessId;
        }
        for (const auto &[name, value] : environment)
            SetEnvironmentVariableW(wide(name).c_str(), nullptr);
    }

    ~OwnConsole()
    {
        if (m_process) {
            if (WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0)
                TerminateProcess(m_process, 1);
            CloseHandle(m_process);
        }
    }

    bool started() const { return m_process != nullptr; }

    // The screen's text, its rows joined by line ends, trailing spaces gone.
    std::string screen() const
    {
        std::string text;
        inConsole([&] {
            HANDLE output =
                CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            CONSOLE_SCREEN_BUFFER_INFO info{};
            if (output == INVALID_HANDLE_VALUE)
                return;
            if (GetConsoleScreenBufferInfo(output, &info)) {
                std::wstring row(std::size_t(info.dwSize.X), L' ');
                for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
                    DWORD read = 0;
                    ReadConsoleOutputCharacterW(output, row.data(), DWORD(row.size()), COORD{0, y},
                                                &read);
                    std::string shown = utf8(row.substr(0, read));
                    shown.erase(shown.find_last_not_of(' ') + 1);
                    text += shown + "\n";
                }
            }
            CloseHandle(output);
        });
        return text;
    }

    void pressEnter() const
    {
        inConsole([] { typeKey(VK_RETURN, L'\r', 0); });
    }
    void pressCtrlC() const
    {
        inConsole([] { typeCtrlC(); });
    }

    std::optional<unsigned long> wait(unsigned long timeoutMs) const
    {
        if (!m_process || WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD status = 0;
        GetExitCodeProcess(m_process, &status);
        return status;
    }

private:
    // The test leaves its own console for the front's while work() runs; a
    // Ctrl+C there is the front's, not the test's.
    template<typename Work> void inConsole(Work work) const
    {
        FreeConsole();
        if (AttachConsole(m_id)) {
            SetConsoleCtrlHandler(nullptr, TRUE);
            work();
            FreeConsole();
            // Ignoring Ctrl+C is passed on to every program the test starts
            // later: a front started so would never see one.
            SetConsoleCtrlHandler(nullptr, FALSE);
        }
    }

    HANDLE m_process = nullptr;
    DWORD m_id = 0;
};

struct HoldRow
{
    std::string name;
    bool ownConsole;
    bool ctrlC;
    std::string last;  // the start of the front's last line
    unsigned long status;
};

const std::vector<HoldRow> &holdRows()
{
    static const std::vector<HoldRow> rows = {
        // The user's console first: a look into a console of the front's
        // own leaves the test without one.
        {"started from the user's console: not held", false, false, "Written ", 0},
        {"started from the user's console, Ctrl+C: not held", false, true, "Stopped ", 130},
        {"a console of its own: held after the last line", true, false, "Written ", 0},
        {"a console of its own, Ctrl+C: held after the last line", true, true, "Stopped ", 130},
    };
    return rows;
}

void holdsItsOwnConsole(const HoldRow &row, Row &result)
{
    // A folder of each row's own: the console of the row before may still
    // be closing in its folder, which Windows then does not let go.
    static int rowNumber = 0;
    const std::string work = freshFolder(joined(g_base, "work" + std::to_string(++rowNumber)));
    DeleteFileW(wide(joined(g_base, "record.txt")).c_str());
    const std::string output = joined(work, "output.avi");
    EnvironmentChanges environment{{"VEXOR_FFMPEG", g_encoder},
                                   {"STANDIN_WRITE", std::string("avi")},
                                   {"STANDIN_RECORD", joined(g_base, "record.txt")}};
    if (row.ctrlC) {
        environment["STANDIN_CTRL_C"] = "1";
        environment["STANDIN_WAIT_FOR"] = joined(g_base, "never");
    }
    const std::string arguments =
        "-i \"" + joined(g_base, "clip.mp4") + "\" " + Preset3 + " \"" + output + "\"";

    if (!row.ownConsole) {
        if (!haveConsole())
            throw std::runtime_error(
                "this row needs a console: run the test through wine-run --console");
        Process process(g_front, arguments, environment, Input::Console, work);
        if (row.ctrlC) {
            result.expect(
                until([&] { return !readRecord(joined(g_base, "record.txt")).runs.empty(); }),
                "the encoder never started");
            // The test shares the console; the Ctrl+C is for the front.
            SetConsoleCtrlHandler(nullptr, TRUE);
            typeCtrlC();
        }
        const auto status = process.wait(30000);
        SetConsoleCtrlHandler(nullptr, FALSE);
        result.expect(status.has_value(),
                      "the front waited in the user's console; it said:\n" + process.said());
        result.expect(process.said().find(Prompt) == std::string::npos,
                      "the front asked for Enter:\n" + process.said());
        result.expect(process.said().find(row.last) != std::string::npos,
                      "no last line:\n" + process.said());
        result.same(status ? std::to_string(*status) : "still running", std::to_string(row.status),
                    "the front's exit status");
        return;
    }

    OwnConsole front(arguments, environment, work);
    result.expect(front.started(), "the front did not start");
    if (!front.started())
        return;
    // The front looks at who shares its console when it starts; the test
    // joins it only once the encoder has started.
    // The encoder notes its run once it is ready for a Ctrl+C.
    result.expect(until([&] { return !readRecord(joined(g_base, "record.txt")).runs.empty(); }),
                  "the encoder never started");
    if (row.ctrlC)
        front.pressCtrlC();
    const bool prompted = until([&] { return front.screen().find(Prompt) != std::string::npos; });
    const std::string screen = front.screen();
    result.expect(prompted, "no \"" + Prompt + "\"; the console shows:\n" + screen);
    // The front's last line comes right before the prompt; the console
    // wraps long lines, so it is read up to the prompt with rows joined.
    const std::size_t prompt = screen.rfind(Prompt);
    const std::size_t last = screen.rfind("\n" + row.last, prompt);
    std::string lastLine;
    if (prompt != std::string::npos && last != std::string::npos) {
        for (const char character : screen.substr(last + 1, prompt - last - 1)) {
            if (character != '\n')
                lastLine += character;
        }
    }
    result.expect(!lastLine.empty() && lastLine.back() == '.'
                      && lastLine.find("Only FFmpeg") == std::string::npos,
                  "the last line before the prompt is \"" + lastLine + "\"; the console shows:\n"
                      + screen);
    result.expect(!front.wait(1000).has_value(), "the front did not wait for Enter");
    front.pressEnter();
    const auto status = front.wait(10000);
    result.same(status ? std::to_string(*status) : "still running", std::to_string(row.status),
                "the front's exit status after Enter");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::printf("usage: tst_windows_console FRONT STAND-IN\n");
        return 2;
    }
    g_front = fullPath(argv[1]);
    g_base = freshFolder(fullPath("console"));
    g_encoder = joined(freshFolder(joined(g_base, "encoder")), "ffmpeg.exe");
    copyFile(fullPath(argv[2]), g_encoder);
    writeFile(joined(g_base, "clip.mp4"), "video");
    walk("the console window", holdRows(), holdsItsOwnConsole);
    return finish("tst_windows_console");
}
