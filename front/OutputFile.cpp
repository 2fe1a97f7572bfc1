#include "OutputFile.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

OutputFile::OutputFile(std::string path)
    : m_path(std::move(path))
{
    m_existedBefore = exists();
}

bool OutputFile::exists() const
{
    if (m_path.empty())
        return false;
    // A link counts as there even when it leads nowhere: FFmpeg would
    // write through it, and it is not ours to remove.
    std::error_code error;
    return fs::exists(fs::symlink_status(fs::u8path(m_path), error));
}

std::optional<std::uintmax_t> OutputFile::size() const
{
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(fs::u8path(m_path), error);
    if (error)
        return std::nullopt;
    return bytes;
}

bool OutputFile::removeIfCreatedHere() const
{
    if (m_existedBefore || !exists())
        return false;
    std::error_code error;
    return fs::remove(fs::u8path(m_path), error);
}
