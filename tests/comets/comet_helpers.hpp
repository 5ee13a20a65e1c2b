#pragma once

#include "support/test_support.hpp"

#include <initializer_list>
#include <vector>

// A comet whose flight has ended at (x, y): free, but its x still closes the column.
inline void ended(Comet& comet, int x, int y) {
    comet.x = x;
    comet.y = y;
    comet.live = false;
}

// `count` placement attempts that all draw the given column (and the top height).
inline std::vector<int> attempts_in_column(int count, int column) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(column);
        values.push_back(0);
    }
    return values;
}

// One random script from several parts, in order.
inline std::vector<int> concat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> values;
    for (const std::vector<int>& part : parts) {
        values.insert(values.end(), part.begin(), part.end());
    }
    return values;
}
