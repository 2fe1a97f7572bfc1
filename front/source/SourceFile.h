// SPDX-License-Identifier: GPL-3.0-or-later
// The source, opened once for every program that reads it.
#ifndef SOURCEFILE_H
#define SOURCEFILE_H

#include <string>

// The file to convert, opened by the front once, before anything looks at
// it: FFprobe, the look at its fields and FFmpeg all read that open file, so
// what the header says of the source is what is converted, even when its
// name is given to another file meanwhile (a shared folder, where another
// user can rename a file of theirs while the question waits).
//
// On Linux the programs inherit the descriptor and are told its name in
// /proc/self/fd, which opens the same file anew, with its own position, so
// FFmpeg seeks in it as in the file. A device, a FIFO, a stream's address or
// a name that cannot be opened is passed on as given, and FFmpeg says why;
// a link another user planted in a shared folder is not followed at all. On
// Windows the name is passed on as given.
class SourceFile
{
public:
    explicit SourceFile(const std::string &name);
    ~SourceFile();

    // What FFprobe and FFmpeg are told to read.
    const std::string &readPath() const { return m_readPath; }
    // The link on the name that is not followed (see untrustedLinkIn); empty
    // when there is none.
    const std::string &untrustedLink() const { return m_untrustedLink; }

    SourceFile(const SourceFile &) = delete;
    SourceFile &operator=(const SourceFile &) = delete;

private:
    std::string m_readPath;
    std::string m_untrustedLink;
    int m_file = -1;  // the open source, inherited by the programs; -1 when none
};

#endif
