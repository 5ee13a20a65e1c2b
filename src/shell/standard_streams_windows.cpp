// Windows: the game is a GUI program, so it opens no console window of its
// own. Started from the Start Menu or by a double-click it has no standard
// streams at all; started with its output redirected to a file or piped, it
// inherits those handles and the C library's streams are opened on them.
// - A stream without a handle (or on a closed one) is opened on NUL, so
//   that whatever is written to it is lost without an error path to take.
// - Windows has no SIGPIPE: a write to a pipe whose reader has gone just
//   fails (ERROR_NO_DATA), and the game goes on.
// - The C library's streams start in text mode, which would write every
//   "\n" as "\r\n"; binary mode keeps the trace the same bytes as on Linux.
#include "shell/standard_streams.hpp"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace {

// Whether the C library's stream has a system handle behind it. A GUI
// program started without streams has descriptors 0 to 2 with no handle
// (_get_osfhandle gives -2), or no descriptor at all (_fileno gives -2).
bool has_handle(std::FILE* stream) {
    const int fd = _fileno(stream);
    return fd >= 0 && _get_osfhandle(fd) >= 0;
}

void prepare(std::FILE* stream, const char* null_mode) {
    if (!has_handle(stream) && !std::freopen("NUL", null_mode, stream)) {
        return; // no NUL: nothing better to offer than before
    }
    _setmode(_fileno(stream), _O_BINARY);
}

} // namespace

void prepare_standard_streams() {
    prepare(stdin, "rb");
    prepare(stdout, "wb");
    prepare(stderr, "wb");
}
