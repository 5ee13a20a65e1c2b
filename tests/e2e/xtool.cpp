// A small X11 companion for the end-to-end scripts: finds the game's window,
// reports its geometry and size hints, asks it to close or to go fullscreen
// the way a desktop does, captures it to a PNG file and counts its lit pixels.
//
//   xtool wait-window <pid> <timeout-seconds>   prints "<id> <w> <h> <x> <y>"
//   xtool geometry <window>                     prints "<id> <w> <h> <x> <y>"
//   xtool close <window>                        sends WM_DELETE_WINDOW
//   xtool screenshot <window|root> <out.png>
//   xtool wait-wm <timeout-seconds>             waits for a window manager
//   xtool size-hints <window>                   prints "<min w> <min h> <max w> <max h>",
//                                               0 where the window sets none
//   xtool state <window> on|off fullscreen|maximised
//                                               asks the window manager for that
//                                               _NET_WM_STATE, or to leave it
//   xtool lit <window> <x> <y> <w> <h>          prints how many pixels of that
//                                               rectangle of the window are not black
//
// Window ids are read in decimal or 0x-prefixed hex and printed in decimal, as
// xdotool does; x and y are the window's position relative to the root.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

// Windows may vanish while we look at them; a failed request then only means
// "not this one", never the end of the program.
bool x_error_seen = false;

int note_x_error(Display*, XErrorEvent*) {
    x_error_seen = true;
    return 0;
}

int usage() {
    std::fputs("usage: xtool wait-window <pid> <timeout-seconds>\n"
               "       xtool geometry <window>\n"
               "       xtool close <window>\n"
               "       xtool screenshot <window|root> <out.png>\n"
               "       xtool wait-wm <timeout-seconds>\n"
               "       xtool size-hints <window>\n"
               "       xtool state <window> on|off fullscreen|maximised\n"
               "       xtool lit <window> <x> <y> <w> <h>\n",
               stderr);
    return 2;
}

std::optional<unsigned long> parse_number(const char* text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

struct Geometry {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool viewable = false;
};

std::optional<Geometry> geometry_of(Display* dpy, Window window) {
    x_error_seen = false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dpy, window, &attributes) || x_error_seen) {
        return std::nullopt;
    }
    Geometry geometry;
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    geometry.viewable = attributes.map_state == IsViewable;
    Window child = 0;
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &geometry.x, &geometry.y,
                          &child);
    if (x_error_seen) {
        return std::nullopt;
    }
    return geometry;
}

void print_geometry(Window window, const Geometry& geometry) {
    std::printf("%lu %d %d %d %d\n", window, geometry.width, geometry.height, geometry.x,
                geometry.y);
}

std::optional<unsigned long> pid_of(Display* dpy, Window window, Atom pid_atom) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    x_error_seen = false;
    const int status = XGetWindowProperty(dpy, window, pid_atom, 0, 1, False, XA_CARDINAL, &type,
                                          &format, &count, &remaining, &data);
    std::optional<unsigned long> pid;
    if (status == Success && !x_error_seen && data && type == XA_CARDINAL && format == 32 &&
        count == 1) {
        pid = *reinterpret_cast<unsigned long*>(data); // format 32 comes as long
    }
    if (data) {
        XFree(data);
    }
    return pid;
}

// Depth-first search below `parent` for a viewable window owned by `pid`.
std::optional<Window> find_by_pid(Display* dpy, Window parent, unsigned long pid, Atom pid_atom) {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    x_error_seen = false;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &count) || x_error_seen) {
        return std::nullopt;
    }
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (pid_of(dpy, children[i], pid_atom) == pid) {
            const auto geometry = geometry_of(dpy, children[i]);
            if (geometry && geometry->viewable) {
                found = children[i];
            }
        }
        if (!found) {
            found = find_by_pid(dpy, children[i], pid, pid_atom);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

int wait_window(Display* dpy, const char* pid_text, const char* timeout_text) {
    const auto pid = parse_number(pid_text);
    char* end = nullptr;
    const double timeout = std::strtod(timeout_text, &end);
    if (!pid || end == timeout_text || *end != '\0' || timeout < 0) {
        return usage();
    }
    const Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    for (;;) {
        if (const auto window = find_by_pid(dpy, DefaultRootWindow(dpy), *pid, pid_atom)) {
            if (const auto geometry = geometry_of(dpy, *window)) {
                print_geometry(*window, *geometry);
                return 0;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "xtool: no window of process %lu within %s s\n", *pid,
                         timeout_text);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::optional<Window> window_argument(Display* dpy, const char* text) {
    if (std::strcmp(text, "root") == 0) {
        return DefaultRootWindow(dpy);
    }
    const auto id = parse_number(text);
    if (!id || *id == 0) {
        std::fprintf(stderr, "xtool: not a window id: %s\n", text);
        return std::nullopt;
    }
    return static_cast<Window>(*id);
}

// The window an argument names and its geometry. Returns the exit status:
// 0, or 2 for an argument that names no window, 1 for a window that is gone.
int named_window(Display* dpy, const char* window_text, Window& window, Geometry& geometry) {
    const auto named = window_argument(dpy, window_text);
    if (!named) {
        return 2;
    }
    const auto found = geometry_of(dpy, *named);
    if (!found) {
        std::fprintf(stderr, "xtool: no such window: %s\n", window_text);
        return 1;
    }
    window = *named;
    geometry = *found;
    return 0;
}

int geometry(Display* dpy, const char* window_text) {
    Window window = 0;
    Geometry geometry;
    if (const int status = named_window(dpy, window_text, window, geometry); status != 0) {
        return status;
    }
    print_geometry(window, geometry);
    return 0;
}

// The message a window manager sends when the user clicks the close button.
int close_window(Display* dpy, const char* window_text) {
    const auto window = window_argument(dpy, window_text);
    if (!window) {
        return 2;
    }
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    Atom* offered = nullptr;
    int count = 0;
    x_error_seen = false;
    bool accepts = false;
    if (XGetWMProtocols(dpy, *window, &offered, &count) && !x_error_seen) {
        for (int i = 0; i < count; ++i) {
            accepts = accepts || offered[i] == delete_window;
        }
        XFree(offered);
    }
    if (!accepts) {
        std::fprintf(stderr, "xtool: window %s does not take WM_DELETE_WINDOW\n", window_text);
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = *window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, *window, False, NoEventMask, &event);
    XSync(dpy, False);
    if (x_error_seen) {
        std::fprintf(stderr, "xtool: could not send to window %s\n", window_text);
        return 1;
    }
    return 0;
}

// Spreads a channel given by its mask in a pixel value over 0..255.
unsigned char channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    const unsigned long top = mask >> shift;
    return static_cast<unsigned char>(((pixel & mask) >> shift) * 255 / top);
}

int screenshot(Display* dpy, const char* window_text, const char* path) {
    Window window = 0;
    Geometry geometry;
    if (const int status = named_window(dpy, window_text, window, geometry); status != 0) {
        return status;
    }
    x_error_seen = false;
    XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(geometry.width),
                              static_cast<unsigned>(geometry.height), AllPlanes, ZPixmap);
    if (!image || x_error_seen) {
        std::fprintf(stderr, "xtool: could not read the pixels of window %s\n", window_text);
        return 1;
    }
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr) || !al_init_image_addon()) {
        XDestroyImage(image);
        std::fputs("xtool: could not start Allegro\n", stderr);
        return 1;
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_ANY_NO_ALPHA);
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(geometry.width, geometry.height);
    bool saved = false;
    if (bitmap) {
        al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_WRITEONLY);
        al_set_target_bitmap(bitmap);
        for (int y = 0; y < geometry.height; ++y) {
            for (int x = 0; x < geometry.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                al_put_pixel(x, y,
                             al_map_rgb(channel(pixel, image->red_mask),
                                        channel(pixel, image->green_mask),
                                        channel(pixel, image->blue_mask)));
            }
        }
        al_unlock_bitmap(bitmap);
        saved = al_save_bitmap(path, bitmap);
        al_destroy_bitmap(bitmap);
    }
    XDestroyImage(image);
    al_uninstall_system();
    if (!saved) {
        std::fprintf(stderr, "xtool: could not write %s\n", path);
        return 1;
    }
    return 0;
}

// Waits until a window manager announces itself on the root window
// (_NET_SUPPORTING_WM_CHECK), as openbox does once it manages the screen.
int wait_wm(Display* dpy, const char* timeout_text) {
    char* end = nullptr;
    const double timeout = std::strtod(timeout_text, &end);
    if (end == timeout_text || *end != '\0' || timeout < 0) {
        return usage();
    }
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    for (;;) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False,
                                              XA_WINDOW, &type, &format, &count, &remaining, &data);
        if (data) {
            XFree(data);
        }
        if (status == Success && type == XA_WINDOW && count == 1) {
            return 0;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "xtool: no window manager within %s s\n", timeout_text);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The smallest and largest sizes the window asks its manager for
// (WM_NORMAL_HINTS), 0 where it sets none.
int size_hints(Display* dpy, const char* window_text) {
    Window window = 0;
    Geometry geometry;
    if (const int status = named_window(dpy, window_text, window, geometry); status != 0) {
        return status;
    }
    XSizeHints hints{};
    long supplied = 0;
    x_error_seen = false;
    if (!XGetWMNormalHints(dpy, window, &hints, &supplied) || x_error_seen) {
        hints.flags = 0;
    }
    const bool min = (hints.flags & PMinSize) != 0;
    const bool max = (hints.flags & PMaxSize) != 0;
    std::printf("%d %d %d %d\n", min ? hints.min_width : 0, min ? hints.min_height : 0,
                max ? hints.max_width : 0, max ? hints.max_height : 0);
    return 0;
}

// The request a desktop sends when the player makes a window fullscreen or
// maximises it, or back: _NET_WM_STATE, to the root window, with
// _NET_WM_STATE_FULLSCREEN or both _NET_WM_STATE_MAXIMIZED_*.
int set_state(Display* dpy, const char* window_text, const char* on_text, const char* state_text) {
    const auto window = window_argument(dpy, window_text);
    const std::string on = on_text;
    const std::string state = state_text;
    if (!window || (on != "on" && on != "off") || (state != "fullscreen" && state != "maximised")) {
        return usage();
    }
    const bool full = state == "fullscreen";
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = *window;
    event.xclient.message_type = XInternAtom(dpy, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on == "on" ? 1 : 0; // _NET_WM_STATE_ADD, _REMOVE
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(
        dpy, full ? "_NET_WM_STATE_FULLSCREEN" : "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] =
        full ? 0 : static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 1; // from an application
    x_error_seen = false;
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(dpy, False);
    if (x_error_seen) {
        std::fprintf(stderr, "xtool: could not send to the root window\n");
        return 1;
    }
    return 0;
}

// How many pixels of a rectangle of the window are not black.
int lit(Display* dpy, char** args) {
    Window window = 0;
    Geometry geometry;
    if (const int status = named_window(dpy, args[0], window, geometry); status != 0) {
        return status;
    }
    int box[4];
    for (int i = 0; i < 4; ++i) {
        const auto value = parse_number(args[i + 1]);
        if (!value || *value > 100000) {
            return usage();
        }
        box[i] = static_cast<int>(*value);
    }
    const auto [x, y, w, h] = box;
    if (w < 1 || h < 1 || x + w > geometry.width || y + h > geometry.height) {
        std::fprintf(stderr, "xtool: the rectangle is not inside the %dx%d window\n",
                     geometry.width, geometry.height);
        return 1;
    }
    x_error_seen = false;
    XImage* image = XGetImage(dpy, window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image || x_error_seen) {
        std::fprintf(stderr, "xtool: could not read the pixels of window %s\n", args[0]);
        return 1;
    }
    const unsigned long colour = image->red_mask | image->green_mask | image->blue_mask;
    long count = 0;
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            count += (XGetPixel(image, column, row) & colour) != 0;
        }
    }
    XDestroyImage(image);
    std::printf("%ld\n", count);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "xtool: cannot open display \"%s\"\n", XDisplayName(nullptr));
        return 1;
    }
    XSetErrorHandler(note_x_error);
    int status = 0;
    if (command == "wait-window" && argc == 4) {
        status = wait_window(dpy, argv[2], argv[3]);
    } else if (command == "geometry" && argc == 3) {
        status = geometry(dpy, argv[2]);
    } else if (command == "close" && argc == 3) {
        status = close_window(dpy, argv[2]);
    } else if (command == "screenshot" && argc == 4) {
        status = screenshot(dpy, argv[2], argv[3]);
    } else if (command == "wait-wm" && argc == 3) {
        status = wait_wm(dpy, argv[2]);
    } else if (command == "size-hints" && argc == 3) {
        status = size_hints(dpy, argv[2]);
    } else if (command == "state" && argc == 5) {
        status = set_state(dpy, argv[2], argv[3], argv[4]);
    } else if (command == "lit" && argc == 7) {
        status = lit(dpy, argv + 2);
    } else {
        status = usage();
    }
    XCloseDisplay(dpy);
    return status;
}
