// A small Windows program for the tests under Wine: it starts the game as
// Explorer does and looks at what the game shows, from the Windows side.
//
//   probe start <program>
//                  starts the program as Explorer or the Start Menu does:
//                  with no standard streams at all; waits for it to end and
//                  ends with its exit status
//   probe box      prints the text of the game's message box (a dialog titled
//                  "Cometfall"); status 1 while there is none
//
// Built by tools/windows/test.sh with the cross compiler alone.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The game's dialog, if there is one.
HWND game_box() {
    return FindWindowW(L"#32770", L"Cometfall");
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

int start(wchar_t* program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Standard handles given, and all of them none.
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, program, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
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

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && lstrcmpW(argv[1], L"start") == 0) {
        return start(argv[2]);
    }
    if (argc == 2 && lstrcmpW(argv[1], L"box") == 0) {
        return box();
    }
    std::fputs("usage: probe start <program> | probe box\n", stderr);
    return 2;
}
