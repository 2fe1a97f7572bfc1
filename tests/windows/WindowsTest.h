// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WINDOWSTEST_H
#define WINDOWSTEST_H

// What the Windows tests share: a small harness that walks tables of rows,
// and the means to start the programs under test, wait for them and read
// what the stand-in encoder noted. No Qt: these programs are built with
// MinGW-w64 and run under Wine.

#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The checks of one row. A failed check is noted and the row goes on, so
// one run shows everything a row gets wrong.
class Row
{
public:
    void expect(bool ok, const std::string &what);
    void same(const std::string &actual, const std::string &expected, const std::string &what);
    void same(const std::vector<std::string> &actual, const std::vector<std::string> &expected,
              const std::string &what);

    const std::vector<std::string> &failures() const { return m_failures; }

private:
    std::vector<std::string> m_failures;
};

// Thrown by a row that cannot run here (what it needs is missing): the row
// is reported as skipped, with the reason, and fails nothing.
class RowSkipped : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Runs check on each row, printing one line per row and the reasons of each
// failure. A thrown exception fails the row and the walk goes on.
void walkRow(const std::string &table, const std::string &name,
             const std::function<void(Row &)> &check);

template<typename Rows, typename Check>
void walk(const std::string &table, const Rows &rows, Check check)
{
    for (const auto &row : rows)
        walkRow(table, row.name, [&](Row &result) { check(row, result); });
}

// The program's exit status: 1 when any row failed. Prints the totals.
int finish(const char *program);

// Text: UTF-8 here, UTF-16 for the system.
std::wstring wide(const std::string &text);
std::string utf8(const std::wstring &text);
// Text in the ANSI code page, as the converter's own strings are; empty
// optional when the code page cannot hold every character of it.
std::optional<std::string> ansi(const std::string &text);

// The full Windows form of a path: a path from the Linux side, /work/...,
// lies on the current drive, which Wine maps to /.
std::string fullPath(const std::string &path);
std::string joined(const std::string &folder, const std::string &name);
// A fresh empty folder, whatever was there before: what an earlier run left,
// read-only or hidden files and folders too, goes first (see removeTree).
std::string freshFolder(const std::string &path);
// Removes path and everything under it, if there. Windows refuses to delete
// a read-only file, so the attributes of everything there are cleared
// first; a file a program that is ending still holds open is tried again
// until that program is gone, at most 10 s. Throws, naming the file and the
// system's error, when something stays.
void removeTree(const std::string &path);
// The attributes of the file at path, by their names ("ARCHIVE",
// "READONLY", "HIDDEN", ...), in the order of their bits; {"missing"}
// when nothing is there.
std::vector<std::string> attributesOf(const std::string &path);
void copyFile(const std::string &from, const std::string &to);
bool fileExists(const std::string &path);
std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &content);

// What proves a file the same afterwards, as one text to compare: its size,
// its last write time and its bytes (a checksum of them when long);
// "missing" when nothing is there.
std::string proofOf(const std::string &path);

// Sends Ctrl+C to every program on this console, as a key press would; the
// test itself stays. False, with the error set, when it could not be sent.
bool sendCtrlC();

// The environment of a started program: the test's own, with these names
// set, or removed where the value is empty.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

enum class Input {
    Nothing,  // the null device: nobody can answer a question
    Console,  // the test's own console
};

enum class Group {
    Console,  // the console's: a Ctrl+C sent to the console reaches it
    Own,      // a process group of its own, Ctrl+C off: a Ctrl+C sent to the console passes it by
};

// A started program: what it wrote to its output and error output, both
// into one file, and how it ended.
class Process
{
public:
    Process(const std::string &program, const std::string &arguments,
            const EnvironmentChanges &environment, Input input, const std::string &folder = {},
            Group group = Group::Console);
    ~Process();
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    bool started() const { return m_process != nullptr; }
    unsigned long id() const;
    // Ends it at once, as Task Manager's End Task would: it cleans nothing up.
    void terminate();
    // Waits at most timeoutMs; the exit status, or nothing if still running.
    std::optional<unsigned long> wait(unsigned long timeoutMs = 30000);
    std::string said() const;

private:
    void *m_process = nullptr;
    std::string m_outputFile;
};

// Whether the test has a console a started program can share.
bool haveConsole();

// What the stand-in encoder noted of one run.
struct EncoderRun
{
    std::string id;
    std::string line;    // GetCommandLineA(): in the ANSI code page
    std::string wline;   // GetCommandLineW(), as UTF-8
    std::string folder;  // its current folder
    std::vector<std::string>
        arguments;  // as CommandLineToArgvW splits the line, without the program
    bool ended = false;
};

struct EncoderRecord
{
    std::vector<EncoderRun> runs;
    std::vector<std::string> events;  // "begin <id>" and "end <id>", in order
};

EncoderRecord readRecord(const std::string &path);
// Waits until every run in the record has ended, at most timeoutMs.
EncoderRecord waitForRecord(const std::string &path, unsigned long timeoutMs = 20000);

// Whether the process with that id is gone, waiting at most timeoutMs.
bool processEnds(unsigned long id, unsigned long timeoutMs);

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> folderListing(const std::string &folder);

// The command line text after its first token, the program.
std::string afterProgram(const std::string &line);

#endif
