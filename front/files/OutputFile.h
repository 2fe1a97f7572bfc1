// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef OUTPUTFILE_H
#define OUTPUTFILE_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "run/RunEnding.h"

// The file a conversion writes, handled the way a careful editor saves, and
// touching nothing the front did not make: FFmpeg writes into a new file the
// front created itself (the partial), and only a conversion that ended well
// puts it in place. Whatever was there before is never opened for writing,
// and is replaced only when it is still the very file the user agreed to
// replace; anything else keeps the new video under a free name beside it.
//
// On Linux the partial is an unnamed file in the target's folder where the
// file system allows (a killed front leaves nothing), else a name created
// new; either way FFmpeg is handed the open file itself (/proc/self/fd/N),
// so no name is looked up again between the front and FFmpeg.
//
// On Windows the partial is a name created new, held open by the front until
// the end of the run, and FFmpeg is handed that name. The held file lets
// others read and write it, as FFmpeg does, but not delete or rename it, so
// the name leads to the front's file as long as the front holds it; it is
// looked at again, by volume and file index, before the video is put in place.
class OutputFile
{
public:
    // Looks at what is at path now, before anything is started.
    explicit OutputFile(std::string path);
    ~OutputFile();

    // The file a new video replaces: path, or the file a link at path leads
    // to. Its folder is the one to lock.
    static std::string targetOf(const std::string &path);

    // As the command gives it.
    const std::string &path() const { return m_path; }
    const std::string &target() const { return m_target; }
    bool existedBefore() const { return m_existedBefore; }
    // Something is there that a video cannot replace: a folder, or a link
    // that leads nowhere or to something other than a file.
    bool isNotAFile() const { return m_existedBefore && !m_isFile; }
    // A link on the way to the output another user planted in a shared
    // folder (see untrustedLinkIn): it is not followed, and the output is
    // not a file then; empty when there is none.
    const std::string &untrustedLink() const { return m_untrustedLink; }
    // What it is then, in words: "a folder", "a FIFO (a named pipe)", "a
    // link to a device", "a link to nothing", ...; empty when unknown.
    const std::string &notAFileKind() const { return m_kind; }
    // The words for a thing of type ('d' folder, 'p' FIFO, 'c' or 'b'
    // device, 's' socket, 'n' nothing, anything else another thing), or a
    // link to it.
    static std::string kindText(bool link, char type);
    // Input and output are one file, whatever the spelling: links, "..",
    // another name of the same folder, a hard link.
    bool isSameFileAs(const std::string &input) const;

    // Makes the partial, new and the front's own; empty on success, else why not.
    std::string createPartial();
    // What FFmpeg is told to write; empty before createPartial().
    const std::string &partialPath() const { return m_partialPath; }
    std::optional<std::uintmax_t> partialSize() const;
    // FFmpeg opened the partial to write it (or wrote into it).
    bool partialWasOpened() const;
    // Drops the partial; true when there was one.
    bool removePartial() const;
    // Puts the partial in place of the target, as far as that is safe.
    // With replacing false (a run stopped after the yes), a file that was
    // there before stays, and the new video goes beside it.
    Placement commit(bool replacing = true) const;
    // Why a named partial that a front killed outright leaves could not be
    // cleaned up by a later run; empty when it can, or when the partial has
    // no name.
    const std::string &cleanupProblem() const { return m_cleanupProblem; }

    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // The names the front gives the files it makes, the same on every
    // system (OutputFile.cpp, with what else both systems share).

    // name with insert before its ending: "output" + insert + ".avi"; a
    // leading dot is no ending.
    static std::string withBeforeEnding(const std::string &name, const std::string &insert);
    // The partial's name beside name for an attempt from 0:
    // "output.part-PID.avi", then "output.part-PID-1.avi", ...
    static std::string partialName(const std::string &name, long long pid, int attempt);
    // A free name for the new video beside name, for a number from 1:
    // "output-new.avi", then "output-new-2.avi", ...
    static std::string besideName(const std::string &name, int number);

private:
    // Tries the numbers from first up to before end while tried says the
    // name it made of one was taken.
    static void tryNumbers(int first, int end, const std::function<bool(int number)> &tried);
    // How many names the partial may be made under, tried in turn, and how
    // many the new video may go beside the output under.
    static constexpr int PartialNames = 100;
    static constexpr int BesideNames = 1000;

    std::string m_path;
    std::string m_target;
    std::string m_partialPath;
    std::string m_untrustedLink;
    std::string m_cleanupProblem;
    std::string m_kind;
    bool m_existedBefore = false;
    bool m_isFile = false;
#ifdef _WIN32
    bool sameAsAgreed() const;
    void *reopenPartialToMove() const;

    // The partial, held open (a HANDLE), null when there is none.
    mutable void *m_partial = nullptr;
    // The partial's volume serial and file index, as the front made it.
    unsigned long long m_partialIdentity[2] = {};
    unsigned long long m_partialMadeAt = 0;  // its last write time then
    std::string m_record;                    // the partial's record, see PartialRecordStore.h
    unsigned m_permissions = 0;
    // What the user agreed to replace: volume serial, file index, size,
    // last write time; known is false when it could not be looked at.
    unsigned long long m_agreed[4] = {};
    bool m_agreedKnown = false;
#else
    bool sameAsAgreed(const std::string &name) const;
    int exchangeAgreed(const std::string &from) const;
    int placeWithoutReplacing(const std::string &name) const;
    int replaceAgreed() const;
    bool partialNameIsOurs() const;
    bool holdsOurs(const std::string &name) const;
    int copyTo(const std::string &name) const;
    int placeBeside(std::string &placedAs) const;
    std::string folderNow() const;

    int m_folder = -1;                  // the target's folder, looked up once
    std::string m_name;                 // the target's name in it
    mutable int m_partial = -1;         // the partial, open
    mutable std::string m_partialName;  // empty for an unnamed partial
    std::string m_record;               // a named partial's record, see PartialRecordStore.h
    mutable std::string m_swapRecord;  // the record of the name an unnamed partial gets at the swap
    // What the user agreed to replace: device, inode, size, change time.
    unsigned long long m_agreed[5] = {};
    // The partial's change time when the front made it.
    long long m_partialMadeAt[2] = {};
    unsigned m_permissions = 0;
    unsigned m_umask = 022;  // the user's, as the front was started
#endif
};

#endif
