// POSIX: a reader that goes away raises SIGPIPE, which would end the game, so
// it is ignored and the write only fails. A closed descriptor 0, 1 or 2 gets
// /dev/null, so that the trace and the start-up message never land in a file
// the libraries open later (such as the connection to the X server), which
// would take the lowest free descriptor. Lines end in "\n" as written.
#include "shell/standard_streams.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

void prepare_standard_streams() {
    std::signal(SIGPIPE, SIG_IGN);
    // Lowest first: open() takes the lowest free descriptor, so each
    // /dev/null lands exactly in the gap it is meant to fill.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        const int null_fd = open("/dev/null", O_RDWR);
        if (null_fd < 0) {
            return; // no /dev/null: nothing better to offer than before
        }
        if (null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
}
