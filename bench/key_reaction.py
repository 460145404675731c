#!/usr/bin/env python3
"""Time from a key press to the program's reaction during a plain-mode search.

Runs spiral in the plain mode on a pseudo-terminal of 80x25, types the answers,
presses a key a set time after the ENTER that starts the search, and measures
how long it takes until "Процесс прерван!!!" reaches the terminal. Three
searches: one that only scans (function 2 has no bracket there), one whose
single walk takes just under 2^20 steps, one whose walk would take about 10^12
steps.

Usage: key_reaction.py <path to spiral> [runs]
"""
import os
import pty
import select
import struct
import sys
import termios
import time
import fcntl

CASES = [
    # name, answers, seconds from the search's start to the key
    ("scan", ["2", "-1000000000", "1000000000", "-10", "10", "-10", "10", "0.5", "0.00001"], 1.0),
    ("short walk", ["2", "-3", "3", "-2", "2", "-1", "1", "0.39", "0.000011"], 0.03),
    ("long walk", ["2", "-3", "3", "-2", "2", "-1", "1", "0.4", "0.00001"], 2.0),
]
INTERRUPTED = "Процесс прерван!!!".encode()
LIMIT_S = 30.0


def read_until(fd, needle, seen, limit_s):
    """Reads from fd into seen until needle appears; the time it appeared, or None."""
    deadline = time.monotonic() + limit_s
    while needle not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                return None
            if not chunk:
                return None
            seen.extend(chunk)
    return time.monotonic()


def run(spiral, answers, delay_s):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execv(spiral, [spiral, "nocool"])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = bytearray()
    try:
        if read_until(fd, "Ваш выбор".encode(), seen, 10) is None:
            return None
        for answer in answers:
            time.sleep(0.05)
            os.write(fd, answer.encode() + b"\r")
        start = time.monotonic()
        # Drain the echo of the answers, then press the key on time.
        while time.monotonic() < start + delay_s:
            ready, _, _ = select.select([fd], [], [], max(0, start + delay_s - time.monotonic()))
            if ready:
                seen.extend(os.read(fd, 65536))
        del seen[:]
        pressed = time.monotonic()
        os.write(fd, b"k")
        reacted = read_until(fd, INTERRUPTED, seen, LIMIT_S)
        return None if reacted is None else reacted - pressed
    finally:
        try:
            os.kill(pid, 15)
        except ProcessLookupError:
            pass
        os.waitpid(pid, 0)
        os.close(fd)


def main():
    spiral = os.path.realpath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    print(f"{'search':<12} {'key after':>10} {'reaction (ms), median':>22} {'min':>8} {'max':>8}")
    for name, answers, delay_s in CASES:
        times = [run(spiral, answers, delay_s) for _ in range(runs)]
        if any(t is None for t in times):
            print(f"{name:<12} {delay_s * 1000:>8.0f}ms {'> %.0f s' % LIMIT_S:>22}")
            continue
        times.sort()
        ms = [t * 1000 for t in times]
        print(f"{name:<12} {delay_s * 1000:>8.0f}ms {ms[len(ms) // 2]:>22.1f} {ms[0]:>8.1f} {ms[-1]:>8.1f}")


if __name__ == "__main__":
    main()
