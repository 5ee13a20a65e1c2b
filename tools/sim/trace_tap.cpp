/*
 * Counts trace lines as stdio hands them over in chunks. tap_write gathers characters in the
 * TraceTap and finish_line sorts the text at each newline, so a line split between two writes is
 * still counted once. The stream keeps a pointer to the tap, which must outlive it and stay in
 * place. Flush the stream before reading counts or calling reset_pass, as text may still wait in
 * its buffer.
 */
#include "trace_tap.hpp"

#include <cstring>

// "x:y" with optional minus signs and at most ten digits each.
static bool parse_position(const char* text, int& x, int& y) {
    long long values[2] = {0, 0};
    const char* p = text;
    for (int part = 0; part < 2; ++part) {
        bool negative = false;
        if (*p == '-') {
            negative = true;
            ++p;
        }
        int digits = 0;
        // Stops after an eleventh digit, enough to reject the number below while staying within
        // long long.
        while (*p >= '0' && *p <= '9' && digits < 11) {
            values[part] = values[part] * 10 + (*p - '0');
            ++p;
            ++digits;
        }
        if (digits == 0 || digits > 10) {
            return false;
        }
        values[part] = negative ? -values[part] : values[part];
        // Checked with the sign applied: "-2147483648:0" passes, "2147483648:0" does not.
        if (values[part] < -2147483648LL || values[part] > 2147483647LL) {
            return false;
        }
        if (part == 0) {
            if (*p != ':') {
                return false;
            }
            ++p;
        }
    }
    if (*p != '\0') {
        return false;
    }
    x = static_cast<int>(values[0]);
    y = static_cast<int>(values[1]);
    return true;
}

static void finish_line(TraceTap& tap) {
    tap.line[tap.length] = '\0';
    int x = 0;
    int y = 0;
    if (tap.overlong) {
        ++tap.others;
    } else if (std::strcmp(tap.line, "col") == 0) {
        ++tap.cols;
        ++tap.pass_cols;
        // "col" then "3:4" sets the flag; "3:4" then "col" does not. It holds until reset_pass.
        if (tap.pass_positions == 0) {
            tap.col_before_position = true;
        }
    } else if (parse_position(tap.line, x, y)) {
        ++tap.positions;
        ++tap.pass_positions;
        tap.last_x = x;
        tap.last_y = y;
    } else {
        ++tap.others;
    }
    tap.length = 0;
    tap.overlong = false;
}

static ssize_t tap_write(void* cookie, const char* buffer, size_t size) {
    TraceTap& tap = *static_cast<TraceTap*>(cookie);
    for (size_t i = 0; i < size; ++i) {
        if (buffer[i] == '\n') {
            // Text without a newline stays in the tap, uncounted.
            finish_line(tap);
        } else if (tap.length < static_cast<int>(sizeof tap.line) - 1) {
            tap.line[tap.length++] = buffer[i];
        } else {
            tap.overlong = true;
        }
    }
    // Overlong text counts as written too, so stdio sees no short write.
    return static_cast<ssize_t>(size);
}

std::FILE* open_trace_tap(TraceTap& tap, char* buffer, std::size_t size) {
    tap = TraceTap{};
    const cookie_io_functions_t functions{nullptr, tap_write, nullptr, nullptr};
    std::FILE* file = fopencookie(&tap, "w", functions);
    if (file != nullptr) {
        // Our own buffer: stdio would otherwise allocate one at the first write.
        std::setvbuf(file, buffer, _IOFBF, size);
    }
    return file;
}

// Totals, the last position and a half-gathered line carry over.
void reset_pass(TraceTap& tap) {
    tap.pass_positions = 0;
    tap.pass_cols = 0;
    tap.col_before_position = false;
}
