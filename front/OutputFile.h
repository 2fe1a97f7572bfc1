#ifndef OUTPUTFILE_H
#define OUTPUTFILE_H

#include <cstdint>
#include <optional>
#include <string>

// The file a conversion writes, as found before FFmpeg starts. A failed or
// abandoned run removes only what it created itself: a file that was there
// before belongs to the user, whatever state FFmpeg leaves it in.
class OutputFile
{
public:
    explicit OutputFile(std::string path);

    const std::string &path() const { return m_path; }
    bool existedBefore() const { return m_existedBefore; }

    bool exists() const;
    std::optional<std::uintmax_t> size() const;

    // True when there was something of this run's to remove and it is gone.
    bool removeIfCreatedHere() const;

private:
    std::string m_path;
    bool m_existedBefore = false;
};

#endif
