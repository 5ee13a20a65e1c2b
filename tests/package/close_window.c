/* close_window NAME SECONDS
 *
 * Asks the top-level window called NAME to close, the way a window manager
 * does when its close button is pressed: a WM_PROTOCOLS client message
 * carrying WM_DELETE_WINDOW. The request is repeated every second until the
 * window is gone, since a program may not listen yet when the window first
 * shows. Exit status: 0 once a window of that name was found and has gone,
 * 1 when none showed within SECONDS, 2 when it was still there after SECONDS,
 * 3 on bad arguments or no display. */
#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Windows may vanish between being listed and being asked their name. */
static int ignore_errors(Display *display, XErrorEvent *error) {
    (void)display;
    (void)error;
    return 0;
}

/* The first child of root (or grandchild, should something reparent it)
 * whose WM_NAME is name; 0 when there is none. */
static Window find_window(Display *display, Window parent, const char *name, int depth) {
    Window root_return, parent_return, *children = NULL, found = 0;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) {
        return 0;
    }
    for (unsigned i = 0; i < count && !found; ++i) {
        /* Any text type: the name may be a STRING or a UTF8_STRING. */
        XTextProperty title;
        if (XGetWMName(display, children[i], &title) && title.value) {
            if (title.format == 8 && title.nitems == strlen(name) &&
                memcmp(title.value, name, title.nitems) == 0) {
                found = children[i];
            }
            XFree(title.value);
        }
        if (!found && depth > 0) {
            found = find_window(display, children[i], name, depth - 1);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char **argv) {
    if (argc != 3 || atof(argv[2]) <= 0) {
        fprintf(stderr, "usage: close_window NAME SECONDS\n");
        return 3;
    }
    const char *name = argv[1];
    const double deadline = now() + atof(argv[2]);
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "close_window: cannot open the display\n");
        return 3;
    }
    XSetErrorHandler(ignore_errors);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);

    int asked = 0;
    double last_request = 0;
    while (now() < deadline) {
        const Window window = find_window(display, DefaultRootWindow(display), name, 1);
        if (!window && asked) {
            XCloseDisplay(display);
            return 0;
        }
        if (window && now() - last_request >= 1.0) {
            XEvent event;
            memset(&event, 0, sizeof event);
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long)delete_window;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
            XFlush(display);
            asked = 1;
            last_request = now();
        }
        const struct timespec pause = {0, 50 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    fprintf(stderr, "close_window: %s\n",
            asked ? "the window is still there" : "no window of that name showed");
    XCloseDisplay(display);
    return asked ? 2 : 1;
}
