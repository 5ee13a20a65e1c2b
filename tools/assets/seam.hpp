#pragma once

// The seam check for the scrolling background: the game scrolls bg2.png vertically, so its
// bottom row must flow into its top row without a visible join.

// Compares the join of the bottom row onto the top row with every join between two ordinary
// rows, and prints the figures. With composite_path set, also saves two copies stacked, to
// look at the seam. Returns 0 if the seam passes, 2 if it shows, 1 on an error.
int check_seam(const char* path, const char* composite_path);
