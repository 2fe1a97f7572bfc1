// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <algorithm>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/LinkWalk.h"
#include "files/FolderEntry.h"
#include "files/PartialRecordStore.h"
#include "VisibleText.h"

namespace {

std::string folderPart(const std::string &path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string namePart(const std::string &path)
{
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string descriptorPath(int descriptor)
{
    return "/proc/self/fd/" + std::to_string(descriptor);
}

bool sameInode(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Not an errno: a name the front gave its own file now holds another file,
// or every name it could give it is taken. The video then keeps a free name
// beside the output, and the output stays as it is.
constexpr int NameTaken = -1;

// Letters nobody can guess, for a name when every numbered one is taken.
std::string randomLetters(int count)
{
    static std::random_device source;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, int(sizeof(letters)) - 2);
    std::string made;
    for (int index = 0; index < count; ++index)
        made += letters[pick(source)];
    return made;
}

// The path, its links resolved, as its folders list it: each part the entry
// the folder finds it under, which on FAT or exFAT may be spelled in
// another case. Empty when there is nothing at path.
std::string pathAsListed(const std::string &path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return {};
    std::string listed;
    const std::string full = resolved;
    for (std::string::size_type at = 1; at <= full.size();) {
        const std::string::size_type slash = std::min(full.find('/', at), full.size());
        const std::string part = full.substr(at, slash - at);
        std::vector<std::string> listing;
        if (DIR *folder = opendir(listed.empty() ? "/" : listed.c_str())) {
            while (const dirent *entry = readdir(folder))
                listing.emplace_back(entry->d_name);
            closedir(folder);
        }
        listed += "/" + entryNamed(part, listing).value_or(part);
        at = slash + 1;
    }
    return listed;
}

}  // namespace

std::string OutputFile::targetOf(const std::string &path)
{
    struct stat link
    {
    };
    struct stat file
    {
    };
    if (path.empty() || !untrustedLinkIn(path).empty() || lstat(path.c_str(), &link) != 0
        || !S_ISLNK(link.st_mode) || stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode))
        return path;
    // The new video replaces the file a link leads to, and the link stays.
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

OutputFile::OutputFile(std::string path)
    : m_path(std::move(path))
    , m_target(m_path)
{
    // Read by setting it, and set back at once.
    m_umask = umask(022);
    umask(m_umask);
    if (m_path.empty())
        return;
    struct stat seen
    {
    };
    // A link counts as there even when it leads nowhere: it is not ours.
    m_existedBefore = lstat(m_path.c_str(), &seen) == 0;
    const bool link = m_existedBefore && S_ISLNK(seen.st_mode);
    m_untrustedLink = untrustedLinkIn(m_path);
    m_isFile = m_untrustedLink.empty() && stat(m_path.c_str(), &seen) == 0 && S_ISREG(seen.st_mode);
    // What is there, in words; a planted link is not followed even for that.
    if (m_existedBefore && !m_isFile && m_untrustedLink.empty()) {
        struct stat thing
        {
        };
        const bool there =
            link ? stat(m_path.c_str(), &thing) == 0 : lstat(m_path.c_str(), &thing) == 0;
        const mode_t type = thing.st_mode & S_IFMT;
        m_kind = kindText(link, !there             ? 'n'
                                : type == S_IFDIR  ? 'd'
                                : type == S_IFIFO  ? 'p'
                                : type == S_IFCHR  ? 'c'
                                : type == S_IFBLK  ? 'b'
                                : type == S_IFSOCK ? 's'
                                                   : 'o');
    }
    m_target = targetOf(m_path);
    m_name = namePart(m_target);
    // From here on the folder is reached through this descriptor only: a
    // folder renamed during the run still gets the video, and a folder put
    // in its place does not.
    m_folder = open(folderPart(m_target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat agreed
    {
    };
    if (m_existedBefore && m_folder >= 0
        && fstatat(m_folder, m_name.c_str(), &agreed, AT_SYMLINK_NOFOLLOW) == 0) {
        m_agreed[0] = agreed.st_dev;
        m_agreed[1] = agreed.st_ino;
        m_agreed[2] = static_cast<unsigned long long>(agreed.st_size);
        m_agreed[3] = static_cast<unsigned long long>(agreed.st_mtim.tv_sec);
        m_agreed[4] = static_cast<unsigned long long>(agreed.st_mtim.tv_nsec);
        m_permissions = agreed.st_mode & 07777;
    }
}

OutputFile::~OutputFile()
{
    if (m_partial >= 0)
        removePartial();
    if (m_folder >= 0)
        close(m_folder);
}

bool OutputFile::isSameFileAs(const std::string &input) const
{
    std::error_code error;
    namespace fs = std::filesystem;
    if (input.empty())
        return false;
    if (fs::equivalent(fs::u8path(input), fs::u8path(m_path), error) && !error)
        return true;
    // FUSE gives each spelling of a name on FAT or exFAT a number of its
    // own: the names the folders list tell.
    const std::string inputListed = pathAsListed(input);
    return !inputListed.empty() && inputListed == pathAsListed(m_path);
}

std::string OutputFile::createPartial()
{
    if (m_folder < 0)
        return std::strerror(ENOENT);
    // The longest name the front may give its file beside the target, for
    // the swap; refused now rather than after the whole conversion.
    const long longest = fpathconf(m_folder, _PC_NAME_MAX);
    const std::string longestName = partialName(m_name, getpid(), PartialNames + 1);
    if (longest > 0 && longestName.size() > std::size_t(longest))
        return "the name " + visibleText(m_name)
               + " is too long for the names the new video takes beside it ("
               + std::to_string(longestName.size()) + " bytes, where this folder allows "
               + std::to_string(longest) + "); choose a shorter name";
    // Not close-on-exec: FFmpeg inherits it, under the same number, and
    // opens the file itself through /proc/self/fd/N.
    m_partial = openat(m_folder, ".", O_TMPFILE | O_WRONLY, 0666);
    if (m_partial < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return std::strerror(errno);
    // What fronts killed outright left here goes first, where it is
    // proven theirs (a named partial, or a name given at the swap); the
    // folder is locked. FAT and exFAT (a USB stick, the handheld) have no
    // unnamed files: a name is made new, never an existing one taken over,
    // nor followed.
    PartialRecordStore::removeStale(m_folder);
    if (m_partial < 0) {
        tryNumbers(0, PartialNames, [this](int attempt) {
            m_partialName = partialName(m_name, getpid(), attempt);
            m_partial = openat(m_folder, m_partialName.c_str(),
                               O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW, 0666);
            return m_partial < 0 && errno == EEXIST;
        });
    }
    if (m_partial < 0) {
        m_partialName.clear();
        return std::strerror(errno);
    }
    if (!m_partialName.empty()) {
        m_record = PartialRecordStore::note(m_folder, m_partial, m_partialName);
        m_cleanupProblem = PartialRecordStore::unavailable();
    }
    m_partialPath = descriptorPath(m_partial);
    // FFmpeg opens the file again to write it: a umask that takes the
    // user's own writing away (0277) must not stop it. The new video gets
    // what the umask allows when it is put in place.
    fchmod(m_partial, 0600);
    struct stat made
    {
    };
    fstat(m_partial, &made);
    m_partialMadeAt[0] = made.st_mtim.tv_sec;
    m_partialMadeAt[1] = made.st_mtim.tv_nsec;
    return {};
}

std::optional<std::uintmax_t> OutputFile::partialSize() const
{
    struct stat seen
    {
    };
    if (m_partial < 0 || fstat(m_partial, &seen) != 0)
        return std::nullopt;
    return static_cast<std::uintmax_t>(seen.st_size);
}

// FFmpeg opens its output with O_TRUNC, which sets the time even on an
// empty file.
bool OutputFile::partialWasOpened() const
{
    struct stat now
    {
    };
    if (m_partial < 0 || fstat(m_partial, &now) != 0)
        return false;
    return now.st_size > 0 || now.st_mtim.tv_sec != m_partialMadeAt[0]
           || now.st_mtim.tv_nsec != m_partialMadeAt[1];
}

// The partial's name still leads to the partial, not to something put there
// in its place.
bool OutputFile::partialNameIsOurs() const
{
    return !m_partialName.empty() && holdsOurs(m_partialName);
}

// The name holds the front's own file, the one it has open, and nothing
// put there in its place.
bool OutputFile::holdsOurs(const std::string &name) const
{
    struct stat named
    {
    };
    struct stat ours
    {
    };
    return fstatat(m_folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && fstat(m_partial, &ours) == 0 && sameInode(named, ours);
}

// A copy of the front's file, made new under name, for a file whose own
// name was taken: from then on the copy is the front's file.
int OutputFile::copyTo(const std::string &name) const
{
    const int reading = open(descriptorPath(m_partial).c_str(), O_RDONLY | O_CLOEXEC);
    if (reading < 0)
        return errno;
    struct stat ours
    {
    };
    fstat(m_partial, &ours);
    const int copy =
        openat(m_folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (copy < 0) {
        const int error = errno;
        close(reading);
        return error;
    }
    int error = 0;
    char buffer[1 << 16];
    for (ssize_t count; error == 0 && (count = read(reading, buffer, sizeof(buffer))) != 0;) {
        if (count < 0 || write(copy, buffer, std::size_t(count)) != count)
            error = errno ? errno : EIO;
    }
    close(reading);
    if (error != 0 || fchmod(copy, ours.st_mode & 07777) != 0 || fsync(copy) != 0) {
        error = error ? error : errno;
        unlinkat(m_folder, name.c_str(), 0);
        close(copy);
        return error;
    }
    close(m_partial);
    m_partial = copy;
    m_partialName = name;
    return 0;
}

// Gives the front's file a free name beside the output: its own file moved
// there, or a copy when its name was taken. The numbered names first, then,
// when others have every one, names nobody can guess.
int OutputFile::placeBeside(std::string &placedAs) const
{
    int error = EEXIST;
    const auto tried = [&](const std::string &name) {
        placedAs = name;
        error = placeWithoutReplacing(name);
        if (error == ENOENT || error == NameTaken)
            error = copyTo(name);
        return error == EEXIST;
    };
    tryNumbers(1, BesideNames, [&](int number) { return tried(besideName(m_name, number)); });
    for (int attempt = 0; error == EEXIST && attempt < PartialNames; ++attempt)
        tried(withBeforeEnding(m_name, "-new-" + randomLetters(8)));
    return error;
}

bool OutputFile::removePartial() const
{
    if (m_partial < 0)
        return false;
    if (!m_partialName.empty() && partialNameIsOurs())
        unlinkat(m_folder, m_partialName.c_str(), 0);
    close(m_partial);
    m_partial = -1;
    PartialRecordStore::drop(m_record);
    PartialRecordStore::drop(m_swapRecord);
    return true;
}

// What name holds now is the very file the user agreed to replace.
bool OutputFile::sameAsAgreed(const std::string &name) const
{
    struct stat now
    {
    };
    return fstatat(m_folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0
           && now.st_dev == m_agreed[0] && now.st_ino == m_agreed[1]
           && static_cast<unsigned long long>(now.st_size) == m_agreed[2]
           && static_cast<unsigned long long>(now.st_mtim.tv_sec) == m_agreed[3]
           && static_cast<unsigned long long>(now.st_mtim.tv_nsec) == m_agreed[4];
}

// Gives the partial the name, only if nothing has it; 0, or the error
// (EEXIST when something has).
int OutputFile::placeWithoutReplacing(const std::string &name) const
{
    if (m_partialName.empty()) {
        if (linkat(AT_FDCWD, descriptorPath(m_partial).c_str(), m_folder, name.c_str(),
                   AT_SYMLINK_FOLLOW)
            != 0)
            return errno;
        // Once named, the file cannot be linked from its descriptor again.
        m_partialName = name;
        return holdsOurs(name) ? 0 : NameTaken;
    }
    if (!partialNameIsOurs())
        return NameTaken;
    if (renameat2(m_folder, m_partialName.c_str(), m_folder, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // A file system without the atomic no-replace rename: looked at just
    // before, which leaves a moment's gap.
    struct stat there
    {
    };
    if (fstatat(m_folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return renameat(m_folder, m_partialName.c_str(), m_folder, name.c_str()) == 0 ? 0 : errno;
}

// Replaces the file the user agreed to replace, and nothing else.
int OutputFile::replaceAgreed() const
{
    std::string from = m_partialName;
    if (from.empty()) {
        // An unnamed partial gets a name of its own first, as rename()
        // needs one.
        // Named as a partial, with a number always, from 0 up to 101.
        // Recorded before it is made, so that a front killed at this moment
        // leaves nothing a later run cannot prove its own.
        int error = 0;
        tryNumbers(0, PartialNames + 2, [&](int attempt) {
            from = withBeforeEnding(m_name, ".part-" + std::to_string(getpid()) + "-"
                                                + std::to_string(attempt));
            m_swapRecord = PartialRecordStore::note(m_folder, m_partial, from);
            const std::string partial = descriptorPath(m_partial);
            const bool linked =
                linkat(AT_FDCWD, partial.c_str(), m_folder, from.c_str(), AT_SYMLINK_FOLLOW) == 0;
            error = linked ? 0 : errno;
            if (!linked) {
                PartialRecordStore::drop(m_swapRecord);
                m_swapRecord.clear();
            }
            return error == EEXIST;
        });
        if (error == EEXIST)
            return NameTaken;
        if (error != 0)
            return error;
        // Once named, the file cannot be linked from its descriptor again:
        // the name it has now is the one it goes beside output.avi from.
        m_partialName = from;
    }
    if (!partialNameIsOurs())
        return NameTaken;
    return exchangeAgreed(from);
}

// Swaps the partial, under from, with output.avi in one step, then looks at
// what was swapped out: the file the user agreed to replace is removed,
// anything else is swapped back, and EEXIST says the video goes beside it.
// EBUSY: it could not be swapped back, and from holds the user's file now.
int OutputFile::exchangeAgreed(const std::string &from) const
{
    if (!sameAsAgreed(m_name))
        return EEXIST;
    if (renameat2(m_folder, from.c_str(), m_folder, m_name.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL)
            return errno;
        // A file system that cannot swap (FAT on older kernels, FUSE): the
        // checks above and this rename are a moment apart.
        if (!holdsOurs(from))
            return NameTaken;
        return renameat(m_folder, from.c_str(), m_folder, m_name.c_str()) == 0 ? 0 : errno;
    }
    // The swap took what from held: the front's own file, and only then is
    // the user's file, now under from, removed.
    if (holdsOurs(m_name) && sameAsAgreed(from)) {
        unlinkat(m_folder, from.c_str(), 0);
        m_partialName.clear();
        return 0;
    }
    // Swapped back: the user's file and whatever took the name go back.
    if (renameat2(m_folder, from.c_str(), m_folder, m_name.c_str(), RENAME_EXCHANGE) != 0)
        return EBUSY;
    return holdsOurs(from) ? EEXIST : NameTaken;
}

// The folder's path as it is now, shown made visible.
std::string OutputFile::folderNow() const
{
    char path[PATH_MAX];
    const ssize_t length = readlink(descriptorPath(m_folder).c_str(), path, sizeof(path) - 1);
    return length > 0 ? std::string(path, std::size_t(length)) : folderPart(m_target);
}

Placement OutputFile::commit(bool replacing) const
{
    Placement placement;
    if (m_partial < 0) {
        placement.outcome = Placement::Failed;
        placement.problem = std::strerror(ENOENT);
        return placement;
    }
    // The new video keeps the old one's permissions, as an edited file does;
    // a new one gets what the umask allows.
    fchmod(m_partial, m_existedBefore ? m_permissions : 0666 & ~m_umask);
    std::string placedAs = m_name;
    int error =
        m_existedBefore ? (replacing ? replaceAgreed() : EEXIST) : placeWithoutReplacing(m_name);
    if (error == EEXIST || error == NameTaken) {
        // Something else took the name, or the user's file changed after
        // the yes, or a name the front took for its file was taken: the new
        // video goes beside it, under a free name.
        placement.outcome = error == NameTaken ? Placement::NamesTaken : Placement::KeptBeside;
        error = placeBeside(placedAs);
    }
    if (error != 0) {
        // A named partial whose name leads elsewhere now went under another's
        // hand; what has its name is not the front's and stays.
        const bool lost = !m_partialName.empty() && !partialNameIsOurs() && error != NameTaken;
        placement.outcome = lost ? Placement::Lost : Placement::Failed;
        placement.where = lost ? visibleText(folderNow() + "/" + m_partialName) : std::string();
        placement.problem = std::strerror(error);
        removePartial();
        return placement;
    }
    struct stat ours
    {
    };
    struct stat atTarget
    {
    };
    fstat(m_partial, &ours);
    if (placement.outcome != Placement::KeptBeside && placement.outcome != Placement::NamesTaken) {
        // The name the user gave leads to the new video, unless the folder
        // was moved away from under it.
        placement.outcome = stat(m_target.c_str(), &atTarget) == 0 && sameInode(atTarget, ours)
                                ? Placement::Placed
                                : Placement::Moved;
    }
    placement.where = visibleText(folderNow() + "/" + placedAs);
    close(m_partial);
    m_partial = -1;
    PartialRecordStore::drop(m_record);
    PartialRecordStore::drop(m_swapRecord);
    return placement;
}
