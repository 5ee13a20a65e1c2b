// In a browser page the standard streams are the console's.
#include "shell/standard_streams.hpp"

// The runtime gives the page standard output and error that write to the
// browser's console, always open, with no reader that could go away: there is
// no pipe to break and no descriptor to fill.
void prepare_standard_streams() {}
