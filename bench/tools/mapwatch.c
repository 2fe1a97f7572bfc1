// SPDX-License-Identifier: GPL-3.0-or-later
/* Usage: mapwatch [-s SETTLE_MS] [-m MIN_SIDE] [-n NAME] -- PROGRAM [ARGUMENTS...]
 *
 * Starts PROGRAM and prints, on one line:
 *   microseconds from exec to its first top-level window being mapped,
 *   then Rss and Pss in KiB, read SETTLE_MS after that map,
 *   then microseconds from exec to the last drawing into that window before
 *   then (its last damage event): the first frame, completely drawn,
 * and ends the program. Every window created on the root window is watched
 * from its creation, for its map and (with the Damage extension) for every
 * drawing into it; under a window manager, which maps a client's window
 * inside a frame of its own, the map of the client's own window counts. The
 * server tells us of both the moment they happen: no polling, and the
 * timing is as fine as the clock and our wake-up (tens of microseconds).
 * Windows smaller than MIN_SIDE on either side (default 100) are not taken
 * as the main window: toolkits map tiny helper windows now and then. With
 * -n only a window whose title starts with NAME counts, for programs that
 * show a splash screen before their main window. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

/* The Damage extension's client side, as <X11/extensions/Xdamage.h> has it;
 * only its run-time library need be installed. */
typedef XID Damage;
typedef struct
{
    int type;
    unsigned long serial;
    Bool send_event;
    Display *display;
    Drawable drawable;
    Damage damage;
    int level;
    Bool more;
    Time timestamp;
    XRectangle area;
    XRectangle geometry;
} XDamageNotifyEvent;
enum { XDamageReportRawRectangles = 0, XDamageNotify = 0 };
Bool XDamageQueryExtension(Display *display, int *event_base, int *error_base);
Damage XDamageCreate(Display *display, Drawable drawable, int level);

/* Windows created on the root window, with the time of the last drawing
 * into each. */
#define MAX_WATCHED 256
static struct
{
    Window window;
    double drawn;
} watched[MAX_WATCHED];
static int watched_count;

static void watch(Display *display, Window window)
{
    if (watched_count == MAX_WATCHED)
        return;
    XSelectInput(display, window, StructureNotifyMask);
    XDamageCreate(display, window, XDamageReportRawRectangles);
    watched[watched_count].window = window;
    watched[watched_count].drawn = -1;
    watched_count++;
}

static void drawn_into(Window window, double at)
{
    for (int i = 0; i < watched_count; i++)
        if (watched[i].window == window)
            watched[i].drawn = at;
}

static double last_drawn(Window window)
{
    for (int i = 0; i < watched_count; i++)
        if (watched[i].window == window)
            return watched[i].drawn;
    return -1;
}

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
    const int matches =
        XFetchName(display, window, &title) && title && strncmp(title, name, strlen(name)) == 0;
    XFree(title);
    return matches;
}

/* A window may be gone by the time we watch it, or be input-only and take
 * no drawing: neither is an error worth ending for. */
static int ignore_error(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0;
}

static int is_client(Display *display, Window window)
{
    XClassHint hint = {NULL, NULL};
    if (!XGetClassHint(display, window, &hint))
        return 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return 1;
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
        fprintf(
            stderr,
            "usage: mapwatch [-s SETTLE_MS] [-m MIN_SIDE] [-n NAME] -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }

    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "mapwatch: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_error);
    int damage_event, damage_error;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
        fprintf(stderr, "mapwatch: the X server has no Damage extension\n");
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
            const double at = now_us();
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                watch(display, event.xcreatewindow.window);
                continue;
            }
            if (event.type == damage_event + XDamageNotify) {
                drawn_into(((XDamageNotifyEvent *)&event)->drawable, at);
                continue;
            }
            /* Without a window manager the root window reports the map;
             * with one, the client's window does, inside its frame. The
             * frames a window manager makes carry no WM_CLASS of their own. */
            if (event.type != MapNotify || !is_client(display, event.xmap.window))
                continue;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes)
                && attributes.width >= min_side && attributes.height >= min_side
                && has_title(display, event.xmap.window, name)) {
                mapped = at;
                window = event.xmap.window;
                fprintf(stderr, "mapwatch: window 0x%lx %dx%d at %d,%d\n", window, attributes.width,
                        attributes.height, attributes.x, attributes.y);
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

    /* Drawing goes on being noted while the program settles. */
    const double settled = mapped + settle_ms * 1000.0;
    for (double now = now_us(); now < settled; now = now_us()) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damage_event + XDamageNotify)
                drawn_into(((XDamageNotifyEvent *)&event)->drawable, now_us());
        }
        struct pollfd wait_for = {fd, POLLIN, 0};
        poll(&wait_for, 1, (int)((settled - now) / 1000) + 1);
    }
    const long rss = smaps_field(pid, "Rss");
    const long pss = smaps_field(pid, "Pss");
    const double frame = last_drawn(window);
    printf("%.0f %ld %ld %.0f\n", mapped - started, rss, pss, frame < 0 ? -1 : frame - started);
    fflush(stdout);
    end_program(pid);
    XCloseDisplay(display);
    return 0;
}
