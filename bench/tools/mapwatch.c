/* Usage: mapwatch [-s SETTLE_MS] [-m MIN_SIDE] [-n NAME] -- PROGRAM [ARGUMENTS...]
 *
 * Starts PROGRAM and prints, on one line:
 *   microseconds from exec to its first top-level window being mapped,
 *   then Rss and Pss in KiB, read SETTLE_MS after that map,
 * and ends the program. Meant for an X server without a window manager
 * (Xvfb), where every top-level window is a child of the root window, so the
 * server tells us of its map the moment it happens: no polling, and the
 * timing is as fine as the clock and our wake-up (tens of microseconds).
 * Windows smaller than MIN_SIDE on either side (default 100) are not taken
 * as the main window: toolkits map tiny helper windows now and then. With
 * -n only a window whose title starts with NAME counts, for programs that
 * show a splash screen before their main window. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "timing.h"


/* Reads one "Name:   N kB" field from the process's memory summary. */
static long smaps_field(pid_t pid, const char *name)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
    FILE *file = fopen(path, "r");
    if (!file)
        return -1;
    long value = -1;
    size_t length = strlen(name);
    while (fgets(line, sizeof line, file)) {
        if (strncmp(line, name, length) == 0 && line[length] == ':') {
            value = strtol(line + length + 1, NULL, 10);
            break;
        }
    }
    fclose(file);
    return value;
}

static int has_title(Display *display, Window window, const char *name)
{
    if (!name)
        return 1;
    char *title = NULL;
    const int matches = XFetchName(display, window, &title) && title
                        && strncmp(title, name, strlen(name)) == 0;
    XFree(title);
    return matches;
}

static void end_program(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; i++) {
        if (waitpid(pid, NULL, WNOHANG) == pid)
            return;
        sleep_ms(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

int main(int argc, char *argv[])
{
    long settle_ms = 500;
    int min_side = 100;
    const char *name = NULL;
    int option;
    while ((option = getopt(argc, argv, "+s:m:n:")) != -1) {
        if (option == 's')
            settle_ms = atol(optarg);
        else if (option == 'm')
            min_side = atoi(optarg);
        else if (option == 'n')
            name = optarg;
        else
            return 2;
    }
    if (optind >= argc) {
        fprintf(stderr, "usage: mapwatch [-s SETTLE_MS] [-m MIN_SIDE] [-n NAME] -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }

    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "mapwatch: cannot open the display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    /* The server must know we listen before the program can map anything. */
    XSync(display, False);

    const double started = now_us();
    pid_t pid = fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[optind], argv + optind);
        _exit(127);
    }

    double mapped = -1;
    Window window = 0;
    const int fd = ConnectionNumber(display);
    while (mapped < 0) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.event != root)
                continue;
            const double at = now_us();
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes)
                && attributes.width >= min_side && attributes.height >= min_side
                && has_title(display, event.xmap.window, name)) {
                mapped = at;
                window = event.xmap.window;
                fprintf(stderr, "mapwatch: window 0x%lx %dx%d at %d,%d\n", window,
                        attributes.width, attributes.height, attributes.x, attributes.y);
                break;
            }
        }
        if (mapped >= 0)
            break;
        if (now_us() - started > 60e6 || waitpid(pid, NULL, WNOHANG) == pid) {
            fprintf(stderr, "mapwatch: %s mapped no window\n", argv[optind]);
            end_program(pid);
            return 1;
        }
        struct pollfd wait_for = {fd, POLLIN, 0};
        poll(&wait_for, 1, 100);
    }

    sleep_ms(settle_ms);
    const long rss = smaps_field(pid, "Rss");
    const long pss = smaps_field(pid, "Pss");
    printf("%.0f %ld %ld\n", mapped - started, rss, pss);
    fflush(stdout);
    end_program(pid);
    XCloseDisplay(display);
    return 0;
}
