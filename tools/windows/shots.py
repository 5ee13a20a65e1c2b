#!/usr/bin/env python3
"""Watches the column above the ship for the game's shots, through Xlib.

    shots.py count <window>
        prints how many shots the column shows now;
    shots.py flight <window> <trace> <ticks> <command...>
        waits until the column has been clear of shots for 60 ticks, runs
        the command (the click),
        then looks at every frame it can for <ticks> ticks of the game, counted
        in the trace's position lines, and judges the flight of one shot.

The ship waits at (400, 540); its shots rise at x 400. The column is the
strip x 392..408, y 0..505 of the game's drawing (CLIENT_X and CLIENT_Y
in the environment: where it begins in the window), above the ship's image
(which begins at y 510). Nothing but a shot is pure white there: the sky and the
comets have no pure white pixel. A shot is one patch of white pixels
(touching ones, or with less than three rows between them: a comet drawn
over part of a shot may split it).

Every frame the game shows differs from the one before in the column (the
sky scrolls by two pixels a tick), so a changed column is a new frame.

flight ends with status
    0  one shot was seen, and only one: never two at once, and never one
       lower down than the last one seen (that is a second shot);
    1  a fault: two shots, a shot that came back lower, no shot at all in a
       flight watched closely enough, a game that stopped ticking or ended;
    3  too few frames were seen to say (the machine drew or showed too few):
       the caller may click again.
"""

import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

LEFT, RIGHT, TOP, BOTTOM = 392, 409, 0, 506  # right and bottom excluded
# Looked at closely enough: no more than this many ticks between two frames
# seen, from the click to the end of the watch. A shot shows for about 50
# ticks in the column, so such a watch sees it in at least four frames.
MOST_TICKS_UNSEEN = 12
# Whatever the load, the game ticks; this is only for a game that stopped.
DEADLINE_SECONDS = 120
# Before the click, the column must show no shot for this many ticks: every
# shot in flight leaves the window within about 52 ticks (10 pixels a tick
# or more, from y 523 at most), so no earlier shot is still flying unseen.
CLEAR_TICKS = 60


class XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.c_void_p),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong),
        ("blue_mask", ctypes.c_ulong),
    ]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class Column:
    """The strip above the ship in one X window."""

    def __init__(self, window):
        self.x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.x.XSetErrorHandler.argtypes = [ERROR_HANDLER]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            sys.exit("shots.py: cannot open the display")
        # A window that is gone gives a failed request, not the end of Python.
        self.on_error = ERROR_HANDLER(lambda display, event: 0)
        self.x.XSetErrorHandler(self.on_error)
        self.window = window
        # Where the game's drawing begins in the X window: under Wine a
        # window the desktop may resize keeps a thin frame of Wine's own
        # around it (tools/windows/game.sh measures it).
        self.left = LEFT + int(os.environ.get("CLIENT_X", "0"))
        self.top = TOP + int(os.environ.get("CLIENT_Y", "0"))

    def pixels(self):
        """The strip as the server gives it: 32-bit pixels, row after row."""
        all_planes = (1 << 64) - 1
        image = self.x.XGetImage(self.display, self.window, self.left, self.top, RIGHT - LEFT,
                                 BOTTOM - TOP, all_planes, 2)  # ZPixmap
        if not image:
            sys.exit("shots.py: cannot read the window's pixels (is it gone?)")
        try:
            info = image.contents
            if (info.bits_per_pixel, info.red_mask, info.green_mask,
                    info.blue_mask) != (32, 0xFF0000, 0xFF00, 0xFF):
                sys.exit("shots.py: not a 24-bit screen of 32-bit pixels")
            raw = ctypes.string_at(info.data, info.bytes_per_line * info.height)
            step = info.bytes_per_line
            return tuple(raw[y * step: y * step + 4 * info.width] for y in range(info.height))
        finally:
            self.x.XDestroyImage(image)


def shots_in(rows):
    """The shots in the strip, as the y (window pixels) of each one's top, top first."""
    white_rows = [y for y, row in enumerate(rows)
                  if any(row[i: i + 3] == b"\xff\xff\xff" for i in range(0, len(row), 4))]
    shots = []
    for y in white_rows:
        if shots and y - shots[-1][1] <= 3:
            shots[-1][1] = y
        else:
            shots.append([y, y])
    return [TOP + top for top, _ in shots]


class Trace:
    """The game's ticks so far: its position lines, read as they come."""

    def __init__(self, path):
        self.file = open(path, "rb")
        self.rest = b""
        self.ticks = 0

    def read(self):
        data = self.rest + self.file.read()
        lines = data.split(b"\n")
        self.rest = lines.pop()
        self.ticks += sum(1 for line in lines if line != b"col")
        return self.ticks


def running(pid):
    """Whether the process runs (a finished child is a zombie until waited for)."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except OSError:
        return False


def stalled(ticks, deadline, game_pid):
    """Why the watch cannot go on (the game ended, or stopped ticking), or None."""
    if game_pid and not running(game_pid):
        return "the game ended"
    if time.monotonic() > deadline:
        return f"the game made only {ticks} ticks in {DEADLINE_SECONDS} s"
    return None


def count(window):
    print(len(shots_in(Column(window).pixels())))


def flight(window, trace_path, ticks, command):
    column = Column(window)
    trace = Trace(trace_path)
    game_pid = int(os.environ.get("GAME_PID", "0"))
    deadline = time.monotonic() + DEADLINE_SECONDS
    clear_since = trace.read()
    while True:
        now = trace.read()
        if now - clear_since >= CLEAR_TICKS:
            break
        fault = stalled(now - clear_since, deadline, game_pid)
        if fault:
            print(f"FAULT: {fault}, waiting for a clear column")
            return 1
        before = column.pixels()
        if shots_in(before):
            clear_since = now
        time.sleep(0.002)
    start = trace.read()
    subprocess.run(command, check=True)
    deadline = time.monotonic() + DEADLINE_SECONDS
    last, last_tick, longest_unseen = before, start, 0
    frames = 0
    seen = []  # (tick, top) of every sighting
    while True:
        now = trace.read()
        if now - start >= ticks:
            break
        fault = stalled(now - start, deadline, game_pid)
        if fault:
            print(f"FAULT: {fault}")
            return 1
        rows = column.pixels()
        if rows == last:
            time.sleep(0.002)
            continue
        frames += 1
        longest_unseen = max(longest_unseen, now - last_tick)
        last, last_tick = rows, now
        shots = shots_in(rows)
        print(f"tick {now - start}: shots at {shots}")
        if len(shots) > 1:
            print(f"FAULT: {len(shots)} shots at once (y {shots})")
            return 1
        if shots:
            if seen and shots[0] > seen[-1][1]:
                print(f"FAULT: a second shot: one at y {shots[0]} after one at y {seen[-1][1]}")
                return 1
            seen.append((now - start, shots[0]))
    longest_unseen = max(longest_unseen, start + ticks - last_tick)
    watched = longest_unseen <= MOST_TICKS_UNSEEN
    print(f"{frames} frames seen in {ticks} ticks, at most {longest_unseen} ticks apart"
          f" ({'closely enough' if watched else 'too few'} to judge a flight with no shot);"
          f" the shot seen in {len(seen)} of them")
    if seen:
        print(f"one shot: first seen at tick {seen[0][0]} at y {seen[0][1]},"
              f" last at tick {seen[-1][0]} at y {seen[-1][1]}")
        return 0
    if watched:
        print("FAULT: no shot in a flight watched closely enough")
        return 1
    return 3


def main(argv):
    if len(argv) == 3 and argv[1] == "count":
        count(int(argv[2], 0))
        return 0
    if len(argv) >= 6 and argv[1] == "flight":
        return flight(int(argv[2], 0), argv[3], int(argv[4]), argv[5:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
