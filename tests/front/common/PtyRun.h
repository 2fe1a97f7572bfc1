// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PTYRUN_H
#define PTYRUN_H

#include <QByteArray>
#include <QByteArrayList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// A program run in a pseudo-terminal of its own, as in a console window
// 100 columns wide with TERM=xterm: what it writes can be read, keys typed,
// and Ctrl+C reaches its process group through the terminal. Its standard
// error may go to a pipe instead; what comes from both is read as one text.
// A program still running when the run is destroyed is killed by its number.
class PtyRun
{
public:
    enum class Errors { ToTerminal, ToPipe };

    // command: the program's path and its arguments, as bytes; settings:
    // "NAME=value" added to the environment it inherits, or a bare "NAME"
    // taken out of it.
    PtyRun(const QByteArrayList &command, const QByteArray &folder,
           Errors errors = Errors::ToTerminal, const QByteArrayList &settings = {});
    PtyRun(const QStringList &command, const QString &folder, Errors errors = Errors::ToTerminal);
    ~PtyRun();
    PtyRun(const PtyRun &) = delete;
    PtyRun &operator=(const PtyRun &) = delete;

    pid_t pid() const { return m_pid; }
    // What it wrote so far; after finish(), with "\r\n" made "\n".
    const QByteArray &said() const { return m_said; }

    // Keys typed at the terminal; false when they could not all be written.
    bool type(const QByteArray &keys);

    // Reads until the text, or a match of the pattern, has come, the terminal
    // is quiet, or the time is up; whether it came.
    bool waitFor(const QByteArray &text, int timeoutMs = 20000);
    bool waitFor(const QRegularExpression &pattern, int timeoutMs = 20000);

    // Reads all it says and waits for its end, both within the time given:
    // the exit status, 128 + the signal that killed it, or -1 when it had not
    // ended by then (it is then killed as the run goes).
    int finish(int timeoutMs = 60000);

private:
    void start(const QByteArrayList &command, const QByteArray &folder, Errors errors,
               const QByteArrayList &settings = {});
    // False once neither end has anything more to say (every program closed
    // it) or nothing came in time.
    bool readSome(int timeoutMs);

    int m_master = -1;
    int m_error = -1;
    bool m_masterOpen = false;  // the terminal can still say something
    pid_t m_pid = -1;
    QByteArray m_said;
};

#endif
