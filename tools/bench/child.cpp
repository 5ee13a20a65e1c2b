/*
 * Starts a second process of this program and measures how much CPU it uses. run_child forks, ties
 * the child's stdout to a pipe and runs the program again with --play-child; the child reports
 * through tell_parent_ready, and the parent then reads its CPU time from /proc twice, with the
 * wall clock beside it. The child's loop does not end by itself, so the parent kills it after the
 * second reading.
 */
#include "child.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The monotonic clock does not jump when the system's date is set, so differences stay true.
double wall_seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The process's CPU time so far, user and system, from /proc.
double child_cpu_seconds(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return -1.0;
    }
    char text[1024] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[got] = '\0';
    // The fields after the command name, which is in parentheses: state is
    // field 3, utime and stime are fields 14 and 15.
    const char* rest = std::strrchr(text, ')');
    unsigned long utime = 0;
    unsigned long stime = 0;
    // The last parenthesis is searched for because a command name may hold one itself. Two
    // characters on is the state; eleven fields are skipped (3 to 13) before the two that are
    // kept.
    if (rest == nullptr ||
        std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                    &stime) != 2) {
        return -1.0;
    }
    // The fields count clock ticks: at 100 a second, 250 ticks are 2.5 s.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

std::string own_path() {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink writes no closing zero, so the length it returns bounds the string.
    return length <= 0 ? std::string() : std::string(self, static_cast<std::size_t>(length));
}

ChildRun run_child(const std::string& self, const char* name, int sprites, int seconds) {
    ChildRun run{false, 0, 0.0};
    int ready[2];
    if (pipe(ready) != 0) {
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ready[1], STDOUT_FILENO);
        close(ready[0]);
        close(ready[1]);
        const std::string count = std::to_string(sprites);
        execl(self.c_str(), self.c_str(), "--play-child", name, count.c_str(),
              static_cast<char*>(nullptr));
        // Reached when execl fails. _exit leaves the stdio buffers copied from the parent
        // unflushed, and the parent sees the pipe close without a ready line.
        _exit(127);
    }
    // With the parent's own write end left open, the read below would never see the end of the
    // pipe if the child died early.
    close(ready[1]);
    std::FILE* from_child = fdopen(ready[0], "r");
    if (pid > 0 && from_child != nullptr &&
        std::fscanf(from_child, "ready %d", &run.sprites) == 1) {
        timespec settle{1, 0};
        nanosleep(&settle, nullptr);
        const double cpu0 = child_cpu_seconds(pid);
        const double wall0 = wall_seconds();
        timespec measure{seconds, 0};
        // An interrupted sleep leaves the remaining time in measure, so the loop sleeps just the
        // rest.
        while (nanosleep(&measure, &measure) != 0 && errno == EINTR) {
        }
        const double cpu1 = child_cpu_seconds(pid);
        const double wall1 = wall_seconds();
        run.ok = cpu0 >= 0 && cpu1 >= 0;
        // 3 CPU seconds over 10 s of wall time give 0.3; busy threads can take it above 1.
        run.cpu_per_sec = (cpu1 - cpu0) / (wall1 - wall0);
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        // Reaps the killed child, which would otherwise stay behind as a zombie.
        waitpid(pid, nullptr, 0);
    }
    if (from_child != nullptr) {
        // Closes the pipe's read end as well, which the stream took over from ready[0].
        std::fclose(from_child);
    } else {
        close(ready[0]);
    }
    return run;
}

void tell_parent_ready(int sprites) {
    std::printf("ready %d\n", sprites);
    // Stdout is a pipe here and so fully buffered; unflushed, the line would stay in the child and
    // the parent would wait on.
    std::fflush(stdout);
}
