// A stand-in for Mesa's software DRI driver, for the end-to-end tests in the
// sanitizer build: Mesa finds it first through LIBGL_DRIVERS_PATH and takes
// the driver's entry point from it, which loads the real driver never to be
// unloaded. Mesa unloads its driver when the display closes, before
// LeakSanitizer looks at the heap at exit, and the leaks of an unloaded
// driver carry no name that a suppression could match.

#include <dlfcn.h>

using GetExtensions = const void* const* (*)();

extern "C" const void* const* __driDriverGetExtensions_swrast() {
    static void* const driver = dlopen(COMETFALL_REAL_DRIVER, RTLD_NOW | RTLD_NODELETE);
    if (driver == nullptr) {
        return nullptr;
    }
    const auto get =
        reinterpret_cast<GetExtensions>(dlsym(driver, "__driDriverGetExtensions_swrast"));
    return get != nullptr ? get() : nullptr;
}
