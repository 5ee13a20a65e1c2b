// The guards main runs before anything else: a vanished reader must not kill
// the game, and a closed standard descriptor must get /dev/null so that no
// later file (the X connection, say) is mistaken for it. Each case runs in a
// child process of its own, since both guards change the whole process.

#include "shell/standard_streams.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exit codes of the child: which check failed.
constexpr int child_ok = 0;
constexpr int child_setup_failed = 1;
constexpr int child_fd_not_null = 10; // + the descriptor
constexpr int child_fd_replaced = 20; // + the descriptor
constexpr int child_no_epipe = 30;

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// In the child: gives descriptors 0, 1 and 2 files of their own, closes those
// marked in `closed`, runs the guards, and checks every descriptor and the
// handling of a broken pipe. Never returns.
[[noreturn]] void check_in_child(const bool (&closed)[3]) {
    struct stat before[3]{};
    for (int fd = 0; fd < 3; ++fd) {
        char path[] = "/tmp/cometfall-streams-XXXXXX";
        const int file = mkstemp(path);
        if (file < 0 || unlink(path) != 0 || dup2(file, fd) != fd || close(file) != 0 ||
            fstat(fd, &before[fd]) != 0) {
            std::_Exit(child_setup_failed);
        }
    }
    for (int fd = 0; fd < 3; ++fd) {
        if (closed[fd]) {
            close(fd);
        }
    }

    prepare_standard_streams();

    struct stat null_file {};
    if (stat("/dev/null", &null_file) != 0) {
        std::_Exit(child_setup_failed);
    }
    for (int fd = 0; fd < 3; ++fd) {
        struct stat now {};
        if (fstat(fd, &now) != 0) {
            std::_Exit(child_fd_not_null + fd);
        }
        if (closed[fd] && !same_file(now, null_file)) {
            std::_Exit(child_fd_not_null + fd);
        }
        if (!closed[fd] && !same_file(now, before[fd])) {
            std::_Exit(child_fd_replaced + fd);
        }
    }
    // With nobody left to read, the write fails instead of ending the process.
    int ends[2];
    if (pipe(ends) != 0 || close(ends[0]) != 0) {
        std::_Exit(child_setup_failed);
    }
    if (write(ends[1], "20:300\n", 7) != -1 || errno != EPIPE) {
        std::_Exit(child_no_epipe);
    }
    std::_Exit(child_ok);
}

TEST(StandardStreamsTest, ClosedDescriptorsGetDevNullAndABrokenPipeIsSurvived) {
    struct Case {
        const char* name;
        bool closed[3];
    };
    const Case cases[] = {
        {"all open", {false, false, false}},
        {"stdin closed", {true, false, false}},
        {"stdout closed", {false, true, false}},
        {"stderr closed", {false, false, true}},
        {"stdout and stderr closed", {false, true, true}},
        {"stdin and stderr closed", {true, false, true}},
        {"all closed", {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fflush(nullptr); // nothing buffered may be written twice
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            check_in_child(c.closed);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), child_ok)
            << "1: set-up failed, 10+fd: fd is not /dev/null, 20+fd: an open fd was "
               "replaced, 30: no EPIPE";
    }
}

} // namespace
