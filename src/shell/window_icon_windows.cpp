// Windows: the library registers its window class without an icon, so the
// window would show the system's generic one in its title bar and on its
// taskbar button. The executable carries the game's icon as a resource
// (packaging/windows/cometfall.rc.in); the window gets that one, big and
// small, each at the size the system uses for it. A program without the
// resource (the unit tests) keeps the generic icon.
#include "shell/window_icon.hpp"

#include <allegro5/allegro_windows.h>
#include <windows.h>

namespace {

// The icon's resource id, as the resource script declares it.
constexpr WORD game_icon_resource = 1;

} // namespace

void show_window_icon(ALLEGRO_DISPLAY* display) {
    const HWND window = al_get_win_window_handle(display);
    const HINSTANCE program = GetModuleHandleW(nullptr);
    const struct {
        WPARAM kind;
        int width_metric;
        int height_metric;
    } sizes[] = {{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
    for (const auto& size : sizes) {
        // Each size its own icon (a shared one would be the first size
        // loaded, whatever the size asked), kept for as long as the game runs.
        const HANDLE icon = LoadImageW(program, MAKEINTRESOURCEW(game_icon_resource), IMAGE_ICON,
                                       GetSystemMetrics(size.width_metric),
                                       GetSystemMetrics(size.height_metric), LR_DEFAULTCOLOR);
        if (icon) {
            SendMessageW(window, WM_SETICON, size.kind, reinterpret_cast<LPARAM>(icon));
        }
    }
}
