// cometfall-bench: how much of the 16.7 ms frame one tick and one frame take.
//
//   cometfall-bench [Google Benchmark's options]   the tick and the frame on
//                                                   memory (units.hpp)
//   cometfall-bench --frames [ROUNDS]               the frame in a real window
//                                                   (frames.hpp)
//   cometfall-bench --play [SECONDS]                the game's loop in a real
//                                                   window (play.hpp)

#include "frames.hpp"
#include "play.hpp"
#include "units.hpp"

#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--frames") == 0) {
        return frames_main(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--play") == 0) {
        return play_main(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--play-child") == 0) {
        return play_child_main(argc, argv);
    }
    return units_main(argc, argv);
}
