// Windows: the game is a GUI program. Started from Explorer or the Start
// Menu it has no standard error at all, and its one failure line would go
// nowhere: the game would simply vanish. There the line is shown in a
// message box titled with the game's name, and the game ends once the player
// has closed it. Standard error that leads somewhere (a console, a file, a
// pipe) has the line already, and no box is shown.
#include "shell/failure_box.hpp"

#include <cstring>
#include <string>
#include <windows.h>

namespace {

// Whether the process's standard error leads anywhere: a console, a file or
// a pipe. A handle of a type Windows does not know still leads somewhere.
bool standard_error_reaches_something() {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    SetLastError(NO_ERROR);
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

} // namespace

void show_failure_box(const char* line) {
    if (standard_error_reaches_something()) {
        return;
    }
    const int bytes = static_cast<int>(std::strlen(line));
    const int length = MultiByteToWideChar(CP_UTF8, 0, line, bytes, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line, bytes, text.data(), length);
    MessageBoxW(nullptr, text.c_str(), L"Cometfall", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
