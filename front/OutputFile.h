#ifndef OUTPUTFILE_H
#define OUTPUTFILE_H

#include <cstdint>
#include <optional>
#include <string>

// The file a conversion writes, handled the way a careful editor saves:
// FFmpeg writes into a fresh file of the front's own beside it (the
// partial), and only a conversion that ended well puts that file in place,
// in one rename. Whatever was there before is never opened for writing, so
// a failed, killed or disk-full run leaves it exactly as it was.
class OutputFile
{
public:
    // Looks at what is at path now, before anything is started.
    explicit OutputFile(std::string path);

    // As the command gives it, for the user's eyes.
    const std::string &path() const { return m_path; }
    bool existedBefore() const { return m_existedBefore; }
    // Something is there that a video cannot replace: a folder, or a link
    // that leads nowhere or to something other than a file.
    bool isNotAFile() const { return m_existedBefore && !m_isFile; }
    // Input and output are one file, whatever the spelling: links, "..",
    // another name of the same folder, a hard link.
    bool isSameFileAs(const std::string &input) const;

    // The file FFmpeg is told to write: beside the real target, with the
    // same ending, so FFmpeg picks the same format.
    const std::string &partialPath() const { return m_partial; }
    bool partialExists() const;
    // True when there was a partial and it is gone.
    bool removePartial() const;
    // Partials of conversions that died without cleaning up. Only call
    // while holding the folder lock: no live conversion then owns one.
    void removeStalePartials() const;
    // Puts the partial in place of the target; empty on success, else why not.
    std::string commit() const;

    std::optional<std::uintmax_t> size() const;

private:
    std::string m_path;
    std::string m_target;  // path, or the file a link at path leads to
    std::string m_partial;
    bool m_existedBefore = false;
    bool m_isFile = false;
};

#endif
