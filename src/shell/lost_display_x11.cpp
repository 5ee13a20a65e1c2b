// X11: ends the process cleanly, from whichever thread notices, when the
// display is lost: the X server ends, it drops this client (as xkill or a
// desktop's Force Quit do), or the window goes away under the game. Set up
// before the graphics library connects to the X server.
#include "shell/lost_display.hpp"

#include <X11/Xlib.h>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <netinet/in.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::atomic_flag lost_display_seen = ATOMIC_FLAG_INIT;
struct sigaction crash_action_before {};

// Xlib's own handlers call exit(), from whichever thread met the fault: often
// the graphics library's event thread while the main thread waits on the
// queue. The exit hooks then shut the library down under the main thread's
// feet, and the game hangs or crashes. So this ends with _exit, which runs no
// hooks, and makes only async-signal-safe calls: other threads may be
// anywhere, holding any lock. Every trace line is already flushed.
[[noreturn]] void end_lost_display() {
    if (lost_display_seen.test_and_set()) {
        // Another thread is already writing the line and ending the process;
        // ending here too could cut its line off.
        for (;;) {
            pause();
        }
    }
    const char* rest = lost_display_line;
    ssize_t left = sizeof lost_display_line - 1;
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, rest, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        rest += written;
        left -= written;
    }
    _exit(lost_display_status);
}

// The connection is broken: the server ended, or it dropped this client.
int on_broken_connection(Display*) {
    end_lost_display();
}

// A request failed. Allegro expects no X errors and the GL driver catches the
// ones it expects with a handler of its own, so one that reaches here means
// the window went away under the game: Allegro holds two connections, and
// when the server drops the one that owns the window, the GL requests on the
// other fail (BadWindow, BadDrawable) before the broken connection shows.
// Xlib's default would end the process here too, but through exit().
int on_failed_request(Display*, XErrorEvent*) {
    end_lost_display();
}

// Whether the socket's peer is an X server: the local socket of a display
// (/tmp/.X11-unix/X<n>, or its abstract twin) or TCP port 6000 + <n>.
bool is_x_server(int fd) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
        return false;
    }
    int port = 0;
    switch (peer.ss_family) {
    case AF_UNIX: {
        const auto& local = reinterpret_cast<const sockaddr_un&>(peer);
        const std::string_view path(local.sun_path, size - offsetof(sockaddr_un, sun_path));
        return path.find("/.X11-unix/X") != std::string_view::npos;
    }
    case AF_INET:
        port = ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
        break;
    case AF_INET6:
        port = ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port);
        break;
    default:
        return false;
    }
    return port >= 6000 && port < 6100;
}

// Whether an X server has closed its end of one of the process's connections.
// Allegro opens its connections first thing, so they have low descriptors.
bool display_hung_up() {
    constexpr int descriptors_scanned = 1024;
    for (int fd = 0; fd < descriptors_scanned; ++fd) {
        pollfd watch{fd, POLLIN | POLLRDHUP, 0};
        if (poll(&watch, 1, 0) == 1 && (watch.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0 &&
            is_x_server(fd)) {
            return true;
        }
    }
    return false;
}

// A segmentation fault. The GL driver also talks to the server through XCB,
// which calls no Xlib handler, and on a dead connection it can crash before
// Xlib notices anything: seen now and then in the window's release at
// shutdown. A fault while an X server has hung up on the game is that; any
// other is handed on as it was.
void on_crash(int signal_number, siginfo_t* info, void*) {
    if (display_hung_up()) {
        end_lost_display();
    }
    sigaction(signal_number, &crash_action_before, nullptr);
    if (info->si_code <= 0) {
        raise(signal_number); // sent, not a fault that happens again on return
    }
}

} // namespace

void end_on_lost_display() {
    // Both Xlib handlers are the process's, for every connection opened
    // later: XOpenDisplay installs Xlib's defaults only where none is set.
    XSetIOErrorHandler(on_broken_connection);
    XSetErrorHandler(on_failed_request);
    struct sigaction crash_action {};
    crash_action.sa_sigaction = on_crash;
    crash_action.sa_flags = SA_SIGINFO;
    sigemptyset(&crash_action.sa_mask);
    sigaction(SIGSEGV, &crash_action, &crash_action_before);
}
