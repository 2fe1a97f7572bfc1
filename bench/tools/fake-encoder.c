// SPDX-License-Identifier: GPL-3.0-or-later
/* Stands in for the encoder. The first thing it does is note the time
 * (CLOCK_MONOTONIC, shared by every process on the machine) and its parent's
 * id in ARGV0.times, one line per start, so a driver can tell how long after
 * a click the encoder was running. Built static, so no dynamic loading sits
 * between exec and that note. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    (void)argc;

    char path[4096];
    snprintf(path, sizeof path, "%s.times", argv[0]);
    char line[96];
    const int length = snprintf(line, sizeof line, "%lld.%09ld %d\n", (long long)now.tv_sec,
                                now.tv_nsec, (int)getppid());
    /* One write on an O_APPEND file: a whole line, never interleaved. */
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return 1;
    const int written = (int)write(fd, line, (size_t)length);
    close(fd);
    return written == length ? 0 : 1;
}
