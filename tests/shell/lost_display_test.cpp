// A segmentation fault after an X server hung up on the game is a lost display
// (the GL driver reading a reply that never came), and any other fault stays a
// crash. The end-to-end test meets this path only by chance, in about one
// shutdown in fifty. Each case runs in a child process of its own, since the
// handlers belong to the whole process and end it.

#include "shell/lost_display.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int child_setup_failed = 40;
constexpr int child_survived = 41; // went on after the fault

// How a child ended: its wait status and what it wrote on standard error.
struct Ending {
    int status = 0;
    std::string stderr_text;
};

// Runs the action in a child whose standard error goes to a file, and reports
// how the child ended.
template <typename Action> Ending run_in_child(Action action) {
    char path[] = "/tmp/cometfall-lost-display-XXXXXX";
    const int file = mkstemp(path);
    EXPECT_GE(file, 0);
    unlink(path);
    std::fflush(nullptr); // nothing buffered may be written twice
    const pid_t child = fork();
    EXPECT_NE(child, -1);
    if (child == 0) {
        if (dup2(file, STDERR_FILENO) != STDERR_FILENO) {
            std::_Exit(child_setup_failed);
        }
        action();
        std::_Exit(child_survived);
    }
    Ending ending;
    EXPECT_EQ(waitpid(child, &ending.status, 0), child);
    char buffer[4096];
    ssize_t size = 0;
    while ((size = pread(file, buffer, sizeof buffer,
                         static_cast<off_t>(ending.stderr_text.size()))) > 0) {
        ending.stderr_text.append(buffer, static_cast<size_t>(size));
    }
    close(file);
    return ending;
}

bool ended_as_lost_display(const Ending& ending) {
    return WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == lost_display_status &&
           ending.stderr_text == lost_display_line;
}

// A connected socket whose peer has the address of an X server's local
// socket (in the abstract namespace, so no file is made). Returns the
// client's end; the server's end is closed first when `hang_up`.
int connect_to_fake_x_server(bool hang_up) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X-cometfall-test-" + std::to_string(getpid());
    std::memcpy(address.sun_path + 1, name.data(), name.size()); // sun_path[0] = 0: abstract
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    const int client = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0 || client < 0 ||
        bind(listener, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        listen(listener, 1) != 0 ||
        connect(client, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        std::_Exit(child_setup_failed);
    }
    const int server = accept(listener, nullptr, nullptr);
    if (server < 0) {
        std::_Exit(child_setup_failed);
    }
    close(listener);
    if (hang_up) {
        close(server);
    }
    return client;
}

// A connected pair of sockets that no X server is part of, the other end closed.
void hang_up_other_socket() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
        std::_Exit(child_setup_failed);
    }
    close(ends[1]);
}

// A real segmentation fault: a write to a page that allows no access.
void fault() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        std::_Exit(child_setup_failed);
    }
    *static_cast<volatile int*>(page) = 1;
}

TEST(LostDisplayTest, AFaultIsALostDisplayOnlyWhenAnXServerHungUp) {
    enum class Socket { x_server_hung_up, x_server_connected, other_hung_up, none };
    struct Case {
        const char* name;
        Socket socket;
        bool sent; // the signal sent with raise() instead of a real fault
        bool lost; // expected: ends as a lost display
    };
    const Case cases[] = {
        {"fault after the X server hung up", Socket::x_server_hung_up, false, true},
        {"signal sent after the X server hung up", Socket::x_server_hung_up, true, true},
        {"fault with the X server still there", Socket::x_server_connected, false, false},
        {"signal sent with the X server still there", Socket::x_server_connected, true, false},
        {"fault after some other socket hung up", Socket::other_hung_up, false, false},
        {"fault with no socket at all", Socket::none, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ending ending = run_in_child([&c] {
            end_on_lost_display();
            if (c.socket == Socket::x_server_hung_up || c.socket == Socket::x_server_connected) {
                connect_to_fake_x_server(c.socket == Socket::x_server_hung_up);
            } else if (c.socket == Socket::other_hung_up) {
                hang_up_other_socket();
            }
            if (c.sent) {
                raise(SIGSEGV);
            } else {
                fault();
            }
        });
        ASSERT_FALSE(WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == child_setup_failed);
        EXPECT_FALSE(WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == child_survived)
            << "the child went on after the segmentation fault";
        if (c.lost) {
            EXPECT_TRUE(ended_as_lost_display(ending))
                << "status " << ending.status << ", stderr: " << ending.stderr_text;
        } else {
            EXPECT_EQ(ending.stderr_text.find(lost_display_line), std::string::npos);
#ifndef __SANITIZE_ADDRESS__ // there the sanitizer's own handler reports the fault
            EXPECT_TRUE(WIFSIGNALED(ending.status) && WTERMSIG(ending.status) == SIGSEGV)
                << "status " << ending.status;
#endif
        }
    }
}

} // namespace
