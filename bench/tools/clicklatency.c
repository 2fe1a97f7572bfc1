// SPDX-License-Identifier: GPL-3.0-or-later
/* Usage: clicklatency -r RECORD [-n COUNT] [-x X -y Y] [-t] -- PROGRAM [ARGUMENTS...]
 *
 * Starts PROGRAM (from the current folder, which holds the fake encoder),
 * waits for its main window, then clicks the window point X,Y (default
 * 312,116, the Convert Video icon) COUNT times through the XTEST extension.
 * For every click it prints the microseconds from sending the button release
 * (the event that completes a click) to the fake encoder noting, at the top
 * of its main(), that it runs; both times come from CLOCK_MONOTONIC.
 *
 * With -t the encoder is expected inside a terminal: the terminal is ended
 * after each click, so terminals do not pile up over the window.
 *
 * We make ourselves the subreaper of everything the program starts: the
 * program starts the encoder (or terminal) detached, and its orphans then
 * become ours to end and reap, by their own ids. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "timing.h"

static pid_t program_pid;
static int program_ended;

static void reap_orphans(void)
{
    pid_t pid;
    while ((pid = waitpid(-1, NULL, WNOHANG)) > 0)
        if (pid == program_pid)
            program_ended = 1;
}

/* Reads the record; returns the number of lines and the last line's fields. */
static int read_record(const char *path, double *started_us, int *parent)
{
    FILE *file = fopen(path, "r");
    if (!file)
        return 0;
    int lines = 0;
    char line[128];
    while (fgets(line, sizeof line, file)) {
        long long seconds;
        long nanoseconds;
        if (sscanf(line, "%lld.%ld %d", &seconds, &nanoseconds, parent) == 3) {
            *started_us = seconds * 1e6 + nanoseconds / 1e3;
            lines++;
        }
    }
    fclose(file);
    return lines;
}

static pid_t parent_of(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *file = fopen(path, "r");
    if (!file)
        return -1;
    char text[512];
    size_t length = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[length] = '\0';
    /* The command name may hold spaces and parentheses; the fields after it do not. */
    char *after = strrchr(text, ')');
    int parent = -1;
    if (!after || sscanf(after + 1, " %*c %d", &parent) != 1)
        return -1;
    return parent;
}

static void end_and_reap(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; i++) {
        pid_t got = waitpid(pid, NULL, WNOHANG);
        if (got == pid || (got < 0 && errno == ECHILD))
            return;
        sleep_ms(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

static Window wait_for_main_window(Display *display, int *x, int *y)
{
    Window root = DefaultRootWindow(display);
    const double started = now_us();
    while (now_us() - started < 30e6) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.event != root)
                continue;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes)
                && attributes.width >= 100 && attributes.height >= 100) {
                *x = attributes.x;
                *y = attributes.y;
                return event.xmap.window;
            }
        }
        struct pollfd wait_for = {ConnectionNumber(display), POLLIN, 0};
        poll(&wait_for, 1, 100);
    }
    return 0;
}

int main(int argc, char *argv[])
{
    const char *record = NULL;
    int count = 30, point_x = 312, point_y = 116, in_terminal = 0;
    int option;
    while ((option = getopt(argc, argv, "+r:n:x:y:t")) != -1) {
        switch (option) {
        case 'r':
            record = optarg;
            break;
        case 'n':
            count = atoi(optarg);
            break;
        case 'x':
            point_x = atoi(optarg);
            break;
        case 'y':
            point_y = atoi(optarg);
            break;
        case 't':
            in_terminal = 1;
            break;
        default:
            return 2;
        }
    }
    if (!record || optind >= argc) {
        fprintf(
            stderr,
            "usage: clicklatency -r RECORD [-n COUNT] [-x X -y Y] [-t] -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }

    prctl(PR_SET_CHILD_SUBREAPER, 1);
    Display *display = XOpenDisplay(NULL);
    int event_base, error_base, major, minor;
    if (!display || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        fprintf(stderr, "clicklatency: no display with the XTEST extension\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    /* The encoder's note lands in the record's folder: wake on it, no polling. */
    char folder[4096];
    snprintf(folder, sizeof folder, "%s", record);
    char *slash = strrchr(folder, '/');
    if (slash)
        *slash = '\0';
    else
        strcpy(folder, ".");
    const int notify = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(notify, folder, IN_CLOSE_WRITE);

    program_pid = fork();
    if (program_pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[optind], argv + optind);
        _exit(127);
    }

    int window_x, window_y;
    if (!wait_for_main_window(display, &window_x, &window_y)) {
        fprintf(stderr, "clicklatency: the program showed no window\n");
        end_and_reap(program_pid);
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    sleep_ms(500); /* let start-up finish before the first click */

    int failed = 0;
    for (int click = 0; click < count && !failed; click++) {
        XTestFakeMotionEvent(display, -1, window_x + point_x, window_y + point_y, CurrentTime);
        XSync(display, False);
        sleep_ms(30);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XSync(display, False);
        sleep_ms(30);
        const double released = now_us();
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);

        double started = 0;
        int parent = 0;
        while (read_record(record, &started, &parent) <= click) {
            struct pollfd wait_for = {notify, POLLIN, 0};
            if (poll(&wait_for, 1, 10000) <= 0) {
                fprintf(stderr, "clicklatency: click %d started no encoder\n", click + 1);
                failed = 1;
                break;
            }
            char events[4096];
            (void)!read(notify, events, sizeof events);
        }
        if (failed)
            break;
        printf("%.0f\n", started - released);
        fflush(stdout);

        if (in_terminal) {
            /* The encoder runs under a shell that keeps the console open;
               the shell's parent is the terminal. The program watches a new
               terminal for its first 200 ms, and one that ends in that time
               counts as one that could not open: end it only after that. */
            const pid_t terminal = parent_of(parent);
            sleep_ms(300);
            if (terminal > 1)
                end_and_reap(terminal);
        }
        sleep_ms(100);
        reap_orphans();
        if (program_ended) {
            fprintf(stderr, "clicklatency: the program ended\n");
            failed = 1;
        }
    }

    if (!program_ended)
        end_and_reap(program_pid);
    sleep_ms(100);
    reap_orphans();
    XCloseDisplay(display);
    return failed;
}
