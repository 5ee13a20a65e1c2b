// A small Windows program for the tests under Wine: it starts the game as
// Explorer does and looks at what the game shows, from the Windows side.
//
//   probe start <status-file> <program>
//                  starts the program as Explorer or the Start Menu does:
//                  with no standard streams at all; waits for it to end,
//                  writes its exit status to the file and ends with it
//   probe run <status-file> <program>
//                  the same, the program getting this probe's own standard
//                  streams
//   probe box      prints the text of the game's message box (a dialog titled
//                  "Cometfall"); status 1 while there is none
//   probe icon-pixels <program> <size>
//                  prints the program's own icon (resource 1) at that size,
//                  as Wine gives a window's icon to X in _NET_WM_ICON
//   probe window   prints the game's window as "<client width> <client height>
//                  <client x> <client y> <maximised: 0 or 1> <resizable: 0 or 1>",
//                  the client area's top left in screen coordinates (which
//                  Wine keeps equal to X's root coordinates); status 1 while
//                  there is none
//   probe size <width> <height>
//                  gives the game's window a client area of that size, as a
//                  drag on its edges does, on the screen
//   probe maximise | probe restore
//                  the window's maximise box: maximised, and back
//
// Built by tools/windows/test.sh with the cross compiler alone.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The game's dialog, if there is one.
HWND game_box() {
    return FindWindowW(L"#32770", L"Cometfall");
}

// The game's own window: a visible top-level window titled with the
// executable's file name (its message box is the dialog titled "Cometfall").
HWND game_window() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM result) -> BOOL {
            wchar_t title[32];
            if (IsWindowVisible(window) && GetWindowTextW(window, title, 32) > 0 &&
                lstrcmpiW(title, L"cometfall.exe") == 0) {
                *reinterpret_cast<HWND*>(result) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Collects the text of the dialog's static controls: the message (the icon's
// static has none).
BOOL CALLBACK add_static_text(HWND child, LPARAM found) {
    wchar_t class_name[32];
    wchar_t text[1024];
    if (GetClassNameW(child, class_name, 32) > 0 && lstrcmpiW(class_name, L"Static") == 0 &&
        GetWindowTextW(child, text, 1024) > 0) {
        reinterpret_cast<std::vector<std::wstring>*>(found)->push_back(text);
    }
    return TRUE;
}

// Starts the program with the given standard handles (none: all null), waits
// for it and returns its exit status.
int start(wchar_t* program, bool with_own_streams) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    if (with_own_streams) {
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, program, nullptr, nullptr, with_own_streams, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "probe: cannot start %ls (error %lu)\n", program, GetLastError());
        return 125;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

// Runs the program as start does and writes its exit status to a file, as a
// Unix status reads it (its low 8 bits). Wine gives a process that has ended
// a few milliseconds to leave before it kills it, so on a busy machine the
// Unix status of a Windows program that ended well may be 137; the status
// Windows recorded is the program's own, and the file outlives this probe
// whatever Wine does to it.
int run(const wchar_t* status_path, wchar_t* program, bool with_own_streams) {
    const int status = start(program, with_own_streams);
    FILE* file = _wfopen(status_path, L"wb");
    if (!file || std::fprintf(file, "%d\n", status & 0xff) < 0 || std::fclose(file) != 0) {
        std::fprintf(stderr, "probe: cannot write %ls\n", status_path);
        return 125;
    }
    return status;
}

int box() {
    const HWND dialog = game_box();
    if (!dialog) {
        return 1;
    }
    std::vector<std::wstring> texts;
    EnumChildWindows(dialog, add_static_text, reinterpret_cast<LPARAM>(&texts));
    for (const auto& text : texts) {
        std::printf("%ls\n", text.c_str());
    }
    return texts.empty() ? 1 : 0;
}

int window() {
    const HWND game = game_window();
    RECT client{};
    POINT origin{0, 0};
    if (!game || !GetClientRect(game, &client) || !ClientToScreen(game, &origin)) {
        return 1;
    }
    const LONG style = GetWindowLongW(game, GWL_STYLE);
    std::printf("%ld %ld %ld %ld %d %d\n", client.right - client.left, client.bottom - client.top,
                origin.x, origin.y, IsZoomed(game) ? 1 : 0, (style & WS_THICKFRAME) ? 1 : 0);
    return 0;
}

// Sizes the window as the end of a drag on its edges does: the window's
// rectangle for the client area asked, through the sizing loop's own
// messages, so the game sees what it sees after a real drag. A drag never
// takes an edge past the screen's (the pointer stays on the screen), so a
// window that would leave the work area grows towards its top left instead.
// (Wine 10 opens the window centred on the screen; Wine 8 at its top left.)
int size(int width, int height) {
    const HWND game = game_window();
    if (!game) {
        std::fputs("probe: no game window\n", stderr);
        return 1;
    }
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(game, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(game, GWL_EXSTYLE)));
    const LONG outer_w = outer.right - outer.left;
    const LONG outer_h = outer.bottom - outer.top;
    RECT now{};
    GetWindowRect(game, &now);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(game, MONITOR_DEFAULTTONEAREST), &monitor)) {
        std::fputs("probe: no screen for the game window\n", stderr);
        return 1;
    }
    const RECT& work = monitor.rcWork;
    const LONG left = std::max(work.left, std::min(now.left, work.right - outer_w));
    const LONG top = std::max(work.top, std::min(now.top, work.bottom - outer_h));
    SendMessageW(game, WM_ENTERSIZEMOVE, 0, 0);
    SetWindowPos(game, nullptr, left, top, outer_w, outer_h, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(game, WM_EXITSIZEMOVE, 0, 0);
    return 0;
}

// The maximise box: a system command, as a click on the box sends.
int maximise(bool on) {
    const HWND game = game_window();
    if (!game) {
        std::fputs("probe: no game window\n", stderr);
        return 1;
    }
    SendMessageW(game, WM_SYSCOMMAND, on ? SC_MAXIMIZE : SC_RESTORE, 0);
    return 0;
}

// The executable's own icon at the given size, as Wine hands a window's icon
// on to X (_NET_WM_ICON): "width,height," then each pixel as a 32-bit ARGB
// number, row by row from the top, all separated by commas.
int icon_pixels(const wchar_t* exe_path, int size) {
    const HMODULE exe = LoadLibraryExW(exe_path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    const auto icon = exe ? static_cast<HICON>(LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                          size, size, LR_DEFAULTCOLOR))
                          : nullptr;
    ICONINFO parts{};
    if (!icon || !GetIconInfo(icon, &parts) || !parts.hbmColor) {
        std::fputs("probe: no icon in the executable\n", stderr);
        return 1;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, parts.hbmColor, 0, static_cast<UINT>(size), pixels.data(), &info,
                               DIB_RGB_COLORS);
    DeleteDC(dc);
    if (rows != size) {
        std::fputs("probe: cannot read the icon's pixels\n", stderr);
        return 1;
    }
    std::printf("%d,%d", size, size);
    for (const DWORD pixel : pixels) {
        std::printf(",%lu", static_cast<unsigned long>(pixel));
    }
    std::printf("\n");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && lstrcmpW(argv[1], L"start") == 0) {
        return run(argv[2], argv[3], false);
    }
    if (argc == 4 && lstrcmpW(argv[1], L"run") == 0) {
        return run(argv[2], argv[3], true);
    }
    if (argc == 2 && lstrcmpW(argv[1], L"box") == 0) {
        return box();
    }
    if (argc == 4 && lstrcmpW(argv[1], L"icon-pixels") == 0) {
        return icon_pixels(argv[2], _wtoi(argv[3]));
    }
    if (argc == 2 && lstrcmpW(argv[1], L"window") == 0) {
        return window();
    }
    if (argc == 4 && lstrcmpW(argv[1], L"size") == 0) {
        return size(_wtoi(argv[2]), _wtoi(argv[3]));
    }
    if (argc == 2 && (lstrcmpW(argv[1], L"maximise") == 0 || lstrcmpW(argv[1], L"restore") == 0)) {
        return maximise(lstrcmpW(argv[1], L"maximise") == 0);
    }
    std::fputs("usage: probe start|run <status-file> <program> | probe box | "
               "probe icon-pixels <exe> <size> | probe window | probe size <w> <h> | "
               "probe maximise | probe restore\n",
               stderr);
    return 2;
}
