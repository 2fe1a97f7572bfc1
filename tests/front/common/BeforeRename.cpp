// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the encoder front by a test: runs the shell command in
// VEXOR_TEST_BEFORE_RENAME once, just before the first rename onto a name
// output.avi, so a test can change what is there at that very moment.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <cstdio>

namespace {

void beforeRenameOnto(const char *to)
{
    const char *slash = std::strrchr(to, '/');
    const char *name = slash ? slash + 1 : to;
    const char *command = std::getenv("VEXOR_TEST_BEFORE_RENAME");
    if (!command || std::strcmp(name, "output.avi") != 0)
        return;
    char copy[4096];
    std::snprintf(copy, sizeof(copy), "%s", command);
    // Once, and not for the shell either.
    unsetenv("VEXOR_TEST_BEFORE_RENAME");
    unsetenv("LD_PRELOAD");
    if (std::system(copy) != 0)
        std::fprintf(stderr, "before-rename command failed\n");
}

}  // namespace

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    beforeRenameOnto(to);
    using Real = int (*)(int, const char *, int, const char *);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "renameat"));
    return real(fromFolder, from, toFolder, to);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                         unsigned int flags)
{
    beforeRenameOnto(to);
    using Real = int (*)(int, const char *, int, const char *, unsigned int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "renameat2"));
    return real(fromFolder, from, toFolder, to, flags);
}
